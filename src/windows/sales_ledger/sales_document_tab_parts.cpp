/*
 * Builds the widgets that the estimate and credit-note lists have in common and fills the strip
 * that sums up a selection. The constructor stacks the parts from top to bottom in one layout and
 * keeps pointers to them in protected members, so a derived tab can reach them; the table still
 * needs a model from there. The strip starts hidden and appears once a total has been worked out.
 * A std::exception raised while reading symbols or totals ends on the console instead of reaching
 * the caller.
 */
#include "windows/sales_ledger/sales_document_tab_parts.h"

#include "core/console.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// `label` is written through, so it must not be null. The label becomes a child of the strip and
// is deleted with it; the strip itself has no parent until the caller puts it in a layout.
QWidget* running_total_strip(QLabel** label)
{
    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    *label = new QLabel;
    (*label)->setTextFormat(Qt::PlainText);
    (*label)->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 12px; color: #2c3e50; "
                                           "background-color: #e8f5e9; border: 1px solid #c8e6c9; padding: 6px; }"));
    layout->addWidget(*label);
    // A widget hidden explicitly stays hidden when its parent is shown, so the strip does not
    // appear along with the tab.
    strip->hide();
    return strip;
}

std::optional<CurrencySymbols> list_currency_symbols(DatabaseService& db)
{
    try {
        return CurrencySymbols(db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading currency symbols: ") + error_text(error));
        return std::nullopt;
    }
}

SalesDocumentListTab::SalesDocumentListTab(const QString& add_text, const QString& search_placeholder)
{
    const DocumentTabTop top = document_tab_top(this, add_text, search_placeholder);
    QVBoxLayout* layout = top.layout;
    add_button = top.add;
    search_input = top.search;
    enable_filters_checkbox = new QCheckBox(QStringLiteral("Enable Filters"));
    enable_filters_checkbox->setStyleSheet(QStringLiteral("font-size: 11px; color: #2c3e50;"));
    layout->addWidget(enable_filters_checkbox);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Date From:")));
    date_from = create_date_input(QDate(), 100, this);
    dates->addWidget(date_from);
    dates->addWidget(new QLabel(QStringLiteral("Date To:")));
    date_to = create_date_input(QDate(), 100, this);
    dates->addWidget(date_to);
    for (QLineEdit* field : {date_from, date_to})
        check_typed_date(field);
    dates->addStretch();
    layout->addLayout(dates);
    running_total_widget = running_total_strip(&running_total_label);
    layout->addWidget(running_total_widget);
    document_table = new QTableView;
    document_table->setAlternatingRowColors(true);
    document_table->verticalHeader()->hide();
    // A text cut short shows its letters up to the cut, not only its first whole words.
    document_table->setWordWrap(false);
    measure_few_rows(document_table);
    layout->addWidget(document_table);
}

// Shows the strip even for a count of 0, so hiding it when nothing is selected is left to the
// caller.
void SalesDocumentListTab::_show_selection_strip(DatabaseService& db, const QString& noun,
                                                 const std::function<sales::DocumentSelectionTotal()>& total_of)
{
    try {
        // `total_of` runs inside the try, so a failing query is handled here too. With a count of
        // 3 and the noun "estimate" the text starts "Selected 3 estimate(s) | Total: ". If the
        // total or the symbol throws, the label keeps its former text, which is why the handler
        // hides the strip.
        const sales::DocumentSelectionTotal total = total_of();
        running_total_label->setText(QStringLiteral("Selected ") + QString::number(total.count) + QLatin1Char(' ') +
                                     noun + QStringLiteral("(s) | Total: ") +
                                     format_money(total.total, home_currency_symbol(db)));
        running_total_widget->show();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error calculating ") + noun + QStringLiteral(" running total: ") +
                       error_text(error));
        running_total_widget->hide();
    }
}
