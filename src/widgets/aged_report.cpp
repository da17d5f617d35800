/*
 * Fills a table with what each party owes or is owed by age, with a TOTAL row, and lists the
 * documents behind one of its amounts. fill_aged_table leaves on each amount cell its column's key
 * and the position of its party, or all the shown positions in the TOTAL row. aged_drill_down
 * works from these and not from the row number, so it finds the right party after the table is
 * sorted. The positions point into `parties`, so the drill-down must be given the same list the
 * table was filled from. The last two functions read the report's date and load again when it
 * changes.
 */
#include "widgets/aged_report.h"

#include "core/dates.h"
#include "documents/user_interaction.h"
#include "storage/money.h"
#include "widgets/report_table_item.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

QFont bold_font() { return QFont(QStringLiteral("Arial"), 10, QFont::Bold); }

// Must keep the order of the headers in fill_aged_table, which walk the same buckets and end with
// the total: key n belongs to column n + 1.
QStringList column_keys()
{
    QStringList keys;
    for (const aging::AgeBucket bucket : aging::age_buckets)
        keys << aging::age_bucket_key(bucket);
    keys << aging::total_key;
    return keys;
}

// A key that is no bucket's gives an empty name, and the drill-down's title then does without one.
QString bucket_name(const QString& key, const AgedReportTexts& texts)
{
    const std::optional<aging::AgeBucket> bucket = aging::age_bucket_of_key(key);
    if (!bucket)
        return QString();
    return texts.titles_by_key ? aging::age_bucket_title(*bucket) : aging::age_bucket_label(*bucket);
}

// The drill-down's rows, each cell written when drawn: a TOTAL cell may list every outstanding
// document of a large book.
class AgedDocumentsModel : public QAbstractTableModel {
public:
    AgedDocumentsModel(QVector<aging::AgedDocument> documents, QStringList headers,
                       std::function<QString(double)> money, QObject* parent)
        : QAbstractTableModel(parent),
          documents_(std::move(documents)),
          headers_(std::move(headers)),
          money_(std::move(money))
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : documents_.size();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : headers_.size();
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const aging::AgedDocument& document = documents_.at(index.row());
        // The columns stand in the order of the headers AgedDrillDownDialog passes, so the two
        // change together.
        switch (index.column()) {
        case 0:
            return document.number;
        case 1:
            return format_date_for_display(document.date);
        case 2:
            return format_date_for_display(document.due_date);
        case 3:
            return money_(document.outstanding);
        case 4:
            return QString::number(document.days_overdue);
        case 5:
            return aging::age_bucket_label(document.bucket);
        default:
            return QVariant();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
            return headers_.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QVector<aging::AgedDocument> documents_;
    QStringList headers_;
    // Kept as a copy, because the view asks for cells long after the constructor has returned.
    std::function<QString(double)> money_;
};

}  // namespace

std::function<QString(double)> report_money(DatabaseService& db)
{
    // Read once and captured by value: the function handed back does not use the database, and
    // keeps this symbol if the setting changes later.
    const QString symbol = home_currency_symbol(db);
    // The declared return type makes the text a QString before the amount's temporary goes.
    return [symbol](double amount) -> QString { return format_money(amount, symbol); };
}

void fill_aged_table(QTableWidget* table, const QVector<aging::AgedParty>& parties, const QVector<int>& shown,
                     const std::function<QString(double)>& money, const AgedReportTexts& texts)
{
    // With sorting on, setting an item in the sorted column can move its row at once, and the
    // row's remaining cells would land in another one. Both ways out put the setting back.
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    table->clearSpans();
    table->setRowCount(0);
    QStringList headers{texts.party_heading};
    for (const aging::AgeBucket bucket : aging::age_buckets)
        headers << aging::age_bucket_label(bucket);
    headers << QStringLiteral("Total");
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    // With no party to show, the table has its headers and no TOTAL row.
    if (shown.isEmpty()) {
        table->setSortingEnabled(sorting);
        return;
    }

    const QStringList keys = column_keys();
    auto amount_cell = [&](double amount, const QString& key, bool bold, bool total_row) {
        auto* cell = new ReportTableItem(money(amount), amount);
        cell->stays_last = total_row;
        cell->setData(AgedKeyRole, key);
        if (bold)
            cell->setFont(bold_font());
        // Red marks a bucket with more than zero in it; zero, a negative amount and the total
        // column keep the usual colour.
        if (texts.red_buckets && key != aging::total_key && amount > 0.0)
            cell->setForeground(QBrush(Qt::red));
        return cell;
    };
    table->setRowCount(shown.size() + 1);
    // Sums and positions are gathered from the shown parties only, so TOTAL agrees with the rows
    // above it and with its own drill-down. With `shown` {4, 1}, row 0 is party 4, row 1 is party
    // 1, TOTAL is row 2 and carries the list 4, 1.
    aging::AgeSums totals;
    QVariantList positions;
    int row = 0;
    for (const int position : shown) {
        const aging::AgedParty& party = parties.at(position);
        totals.add(party.sums);
        positions << position;
        // The name cell gets no key, so it has no drill-down.
        table->setItem(row, 0, new ReportTableItem(party.label()));
        for (int column = 0; column < keys.size(); ++column) {
            QTableWidgetItem* cell = amount_cell(party.sums.of_key(keys.at(column)), keys.at(column),
                                                 texts.bold_party_totals && keys.at(column) == aging::total_key, false);
            cell->setData(AgedPartyRole, position);
            table->setItem(row, column + 1, cell);
        }
        ++row;
    }
    auto* label = ReportTableItem::total_cell(QStringLiteral("TOTAL"));
    label->setFont(bold_font());
    table->setItem(row, 0, label);
    for (int column = 0; column < keys.size(); ++column) {
        QTableWidgetItem* cell = amount_cell(totals.of_key(keys.at(column)), keys.at(column), true, true);
        // The list goes under a role of its own, which is how aged_drill_down tells a TOTAL cell
        // from a party's.
        cell->setData(AgedTotalsRole, positions);
        table->setItem(row, column + 1, cell);
    }
    table->setSortingEnabled(sorting);
}

AgedDrillDown aged_drill_down(const QTableWidget* table, int row, int column,
                              const QVector<aging::AgedParty>& parties, const AgedReportTexts& texts)
{
    AgedDrillDown result;
    // Column 0 holds names. There, and on a cell that is missing or has no key, the result goes
    // back without `valid` being set.
    const QTableWidgetItem* cell = column > 0 ? table->item(row, column) : nullptr;
    if (!cell || !cell->data(AgedKeyRole).isValid())
        return result;
    const QString key = cell->data(AgedKeyRole).toString();
    const QString bucket = bucket_name(key, texts);
    if (cell->data(AgedTotalsRole).isValid()) {
        for (const QVariant& position : cell->data(AgedTotalsRole).toList()) {
            const int index = position.toInt();
            // A position outside the list is passed over, and the other parties are still
            // gathered.
            if (index >= 0 && index < parties.size())
                result.documents += aging::aged_documents_under(parties.at(index), key);
        }
        // If texts.documents is "Bills", the total column gives "All Outstanding Bills" here, and
        // "Bills for" with the party's label in a party's row.
        result.title = QStringLiteral("All ") + (bucket.isEmpty() ? QStringLiteral("Outstanding") : bucket) +
                       QLatin1Char(' ') + texts.documents;
    } else {
        const int index = cell->data(AgedPartyRole).toInt();
        // toInt() gives 0 when the role is missing, and 0 is a real position, so the role itself
        // is checked too.
        if (!cell->data(AgedPartyRole).isValid() || index < 0 || index >= parties.size())
            return result;
        const aging::AgedParty& party = parties.at(index);
        result.documents = aging::aged_documents_under(party, key);
        const QString what = texts.documents + QStringLiteral(" for ") + party.label();
        // The QString() gives both branches one type even where joined strings are built lazily
        // (QStringBuilder).
        result.title = bucket.isEmpty() ? what : QString(bucket + QLatin1Char(' ') + what);
    }
    // Set even when no document was found: open_aged_drill_down stays silent on a cell without a
    // drill-down, but shows a message for an empty one.
    result.valid = true;
    return result;
}

AgedDrillDownDialog::AgedDrillDownDialog(const AgedDrillDown& drill_down, const AgedReportTexts& texts,
                                         const std::function<QString(double)>& money, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(drill_down.title);
    setModal(true);
    setMinimumSize(800, 400);
    auto* layout = new QVBoxLayout(this);
    table = new QTableView;
    // A view does not own its model, so the table is made its parent and deletes it.
    table->setModel(new AgedDocumentsModel(
        drill_down.documents,
        {texts.document_heading, QStringLiteral("Date"), QStringLiteral("Due Date"), QStringLiteral("Outstanding"),
         QStringLiteral("Days Overdue"), QStringLiteral("Age Category")},
        money, table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Comes after setModel, as there are no columns to size before it.
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    close_btn = new QPushButton(QStringLiteral("Close"));
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
}

void open_aged_drill_down(QWidget* parent, const QTableWidget* table, int row, int column,
                          const QVector<aging::AgedParty>& parties, const AgedReportTexts& texts,
                          const std::function<QString(double)>& money)
{
    const AgedDrillDown drill_down = aged_drill_down(table, row, column, parties, texts);
    if (!drill_down.valid)
        return;
    if (drill_down.documents.isEmpty()) {
        user_interaction().information(parent, texts.nothing_title, texts.nothing_text);
        return;
    }
    AgedDrillDownDialog dialog(drill_down, texts, money, parent);
    dialog.exec();
}

void on_as_of_date_finished(QLineEdit* input, QObject* context, const std::function<void()>& load)
{
    // The signal comes on Enter and again when the field loses focus, so the lambda remembers the
    // last finished text and loads once for each change.
    QObject::connect(input, &QLineEdit::editingFinished, context, [input, load, finished = QString()]() mutable {
        if (input->text() == finished)
            return;
        // Noted before load(): if loading shows a message, the field loses focus and finishes
        // again, and that second call must find its text already noted.
        finished = input->text();
        load();
    });
}

std::optional<QString> read_as_of_date(QWidget* parent, const QLineEdit* input)
{
    const QString typed = input->text().trimmed();
    // Shorter texts give nothing, without a warning: "1/1/24" has 6 characters and stops here,
    // "1/1/2024" has 8 and goes on to be parsed.
    if (typed.size() < 8)
        return std::nullopt;
    const std::optional<QString> as_of = parse_date_input(typed);
    if (!as_of)
        user_interaction().warning(parent, QStringLiteral("Invalid Date"),
                                   QStringLiteral("Please enter a valid date in dd/mm/yyyy format."));
    // Empty after the warning as well, so the caller has nothing more to report.
    return as_of;
}
