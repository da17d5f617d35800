/*
 * Shows a list of documents it does not own as a table, through a list of positions into it.
 * set_rows() takes the list, the positions and the money formatter and adds up the total; data()
 * then goes from row to position to document and makes a cell's text only when asked. sort()
 * rearranges the positions alone and never touches the documents. Two rows have no document behind
 * them: the TOTAL row after the last document, and the single notice row that replaces everything
 * when nothing is shown.
 */
#include "widgets/historic_report_model.h"

#include "core/dates.h"

#include <QCollator>
#include <QFont>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// What a column of a document sorts by.
QVariant sort_value(const aging::HistoricDocument& document, int column)
{
    // Party and Number are absent because sort() orders them by collated text instead.
    switch (column) {
    case HistoricReportModel::Date:
        return document.date;
    case HistoricReportModel::DueDate:
        return document.due_date;
    case HistoricReportModel::Outstanding:
        return document.outstanding;
    case HistoricReportModel::LastPayment:
        return document.last_payment;
    case HistoricReportModel::DaysOverdue:
        return static_cast<double>(document.days_overdue);
    default:
        return {};
    }
}

}  // namespace

// The Look is held by reference, not copied, so it must outlive the model.
HistoricReportModel::HistoricReportModel(const Look& look, QObject* parent) : QAbstractTableModel(parent), look_(look)
{
}

// Only the pointer to the documents is kept, so they must stay alive and in place until the next
// set_rows() or clear(). Every entry of `shown` must be a valid position, as it is used without a
// range check. A sort made earlier is not carried over to the new rows.
void HistoricReportModel::set_rows(const QVector<aging::HistoricDocument>* documents, QVector<int> shown,
                                   std::function<QString(double)> money)
{
    beginResetModel();
    documents_ = documents;
    shown_ = std::move(shown);
    report_order_ = shown_;
    money_ = std::move(money);
    total_ = 0.0;
    // Summed once here, so drawing the TOTAL row costs nothing however long the report is.
    for (const int position : std::as_const(shown_))
        total_ += documents_->at(position).outstanding;
    endResetModel();
}

void HistoricReportModel::clear()
{
    beginResetModel();
    // With no documents rowCount() is 0, so not even the TOTAL row remains.
    documents_ = nullptr;
    shown_.clear();
    report_order_.clear();
    total_ = 0.0;
    endResetModel();
}

int HistoricReportModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !documents_)
        return 0;
    // Five documents give six rows. With none shown, the one row is either the notice or, when the
    // Look has no notice text, a TOTAL of zero.
    return shows_nothing() ? 1 : shown_.size() + 1;
}

int HistoricReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant HistoricReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return look_.headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant HistoricReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !documents_ || index.row() >= rowCount())
        return {};
    if (shows_nothing()) {
        // The notice lives in the first column only; the other cells stay empty beneath the view's
        // span.
        if (index.column() != 0)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return look_.nothing_to_report;
        case Qt::TextAlignmentRole:
            return static_cast<int>(Qt::AlignCenter);
        case Qt::FontRole:
            return QFont(QStringLiteral("Arial"), 10, QFont::Bold);
        default:
            return {};
        }
    }
    // Must be tested before the lookup below, since this row lies one past the end of shown_.
    if (index.row() == shown_.size())
        return _total_data(index.column(), role);
    return _document_data(documents_->at(shown_.at(index.row())), index.column(), role);
}

QVariant HistoricReportModel::_document_data(const aging::HistoricDocument& document, int column, int role) const
{
    // Everything but the text is left to the ledger's function; without one, the invalid value
    // makes the view use its defaults.
    if (role != Qt::DisplayRole)
        return look_.document_style ? look_.document_style(column, role, document) : QVariant();
    switch (column) {
    case Party:
        return QString(document.party_code + QStringLiteral(" - ") + document.party_name);
    case Number:
        return document.number;
    case Date:
        return format_date_for_display(document.date);
    case DueDate:
        return format_date_for_display(document.due_date);
    case Outstanding:
        return money_(document.outstanding);
    case LastPayment:
        if (document.last_payment.isEmpty() && !look_.no_payment.isEmpty())
            return look_.no_payment;
        return format_date_for_display(document.last_payment);
    case DaysOverdue:
        return QString::number(document.days_overdue);
    default:
        return {};
    }
}

QVariant HistoricReportModel::_total_data(int column, int role) const
{
    if (role != Qt::DisplayRole)
        return look_.total_style ? look_.total_style(column, role, total_) : QVariant();
    if (column == Party)
        return QStringLiteral("TOTAL");
    if (column == Outstanding)
        return money_(total_);
    return QString();
}

void HistoricReportModel::sort(int column, Qt::SortOrder order)
{
    if (!documents_)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    if (column < 0 || column >= ColumnCount) {
        shown_ = report_order_;
    } else {
        // Each row's key made once: a report of a few hundred thousand rows sorts in a moment.
        const int count = shown_.size();
        // Holds row numbers in the present order, not document positions; the keys built below are
        // indexed by the same row numbers.
        std::vector<int> rows(static_cast<size_t>(count));
        std::iota(rows.begin(), rows.end(), 0);
        // Descending order swaps the arguments instead of reversing the result, so tied rows keep
        // their standing order in both directions.
        const auto sort_by = [&](const auto& before) {
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                return order == Qt::AscendingOrder ? before(a, b) : before(b, a);
            });
        };
        if (column == Party || column == Number) {
            // As the reader's language orders text: each distinct text collated once (a few
            // hundred parties among the rows), the rows then ordered by its rank.
            QHash<QString, int> distinct;
            // For each row, the number of its text in `texts`: rows reading B, A, B give 0, 1, 0.
            std::vector<int> text_of_row;
            text_of_row.reserve(static_cast<size_t>(count));
            QStringList texts;
            for (const int position : std::as_const(shown_)) {
                const QString text = _document_data(documents_->at(position), column, Qt::DisplayRole).toString();
                auto found = distinct.constFind(text);
                if (found == distinct.cend()) {
                    found = distinct.insert(text, texts.size());
                    texts.append(text);
                }
                text_of_row.push_back(*found);
            }
            // A sort key holds the collation work already done, so the many comparisons of the
            // sort do not repeat it.
            const QCollator collator;
            std::vector<QCollatorSortKey> collated;
            collated.reserve(static_cast<size_t>(texts.size()));
            for (const QString& text : std::as_const(texts))
                collated.push_back(collator.sortKey(text));
            // Text numbers in the language's order. The loop below turns this round into a rank
            // for each text: for texts B, A, C it holds 1, 0, 2, so B ranks 1, A ranks 0 and C
            // ranks 2.
            std::vector<int> by_text(static_cast<size_t>(texts.size()));
            std::iota(by_text.begin(), by_text.end(), 0);
            std::sort(by_text.begin(), by_text.end(), [&](int a, int b) {
                return collated[static_cast<size_t>(a)].compare(collated[static_cast<size_t>(b)]) < 0;
            });
            // Texts the language takes as equal share a rank, so their rows keep their order.
            std::vector<int> rank(by_text.size());
            for (size_t place = 0; place < by_text.size(); ++place) {
                // Comparing with the neighbour just before is enough, as equal texts stand
                // together after the sort. If the second and third of four are equal the ranks run
                // 0, 1, 1, 3; the hole does no harm, since ranks are only compared.
                const bool same = place > 0 && collated[static_cast<size_t>(by_text[place - 1])].compare(
                                                   collated[static_cast<size_t>(by_text[place])]) == 0;
                rank[static_cast<size_t>(by_text[place])] =
                    same ? rank[static_cast<size_t>(by_text[place - 1])] : static_cast<int>(place);
            }
            sort_by([&](int a, int b) {
                return rank[static_cast<size_t>(text_of_row[static_cast<size_t>(a)])] <
                       rank[static_cast<size_t>(text_of_row[static_cast<size_t>(b)])];
            });
        } else if (column == Outstanding || column == DaysOverdue) {
            std::vector<double> keys;
            keys.reserve(static_cast<size_t>(count));
            for (const int position : std::as_const(shown_))
                keys.push_back(sort_value(documents_->at(position), column).toDouble());
            sort_by([&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
        } else {
            // Dates by their stored "YYYY-MM-DD" text.
            std::vector<QString> keys;
            keys.reserve(static_cast<size_t>(count));
            for (const int position : std::as_const(shown_))
                keys.push_back(sort_value(documents_->at(position), column).toString());
            // Year first and zero-padded, such text compares in date order. An empty date comes
            // before all others when ascending, so documents without a payment lead the Last
            // Payment column.
            sort_by([&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
        }
        // Turns sorted row numbers back into positions: shown_ of 7, 3, 9 with rows 2, 0, 1
        // becomes 9, 7, 3. shown_ must stay as it was until this is done, because the row numbers
        // refer to its old order.
        QVector<int> sorted;
        sorted.reserve(count);
        for (const int row : rows)
            sorted.append(shown_.at(row));
        shown_ = std::move(sorted);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
