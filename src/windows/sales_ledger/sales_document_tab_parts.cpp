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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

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
    strip->hide();
    return strip;
}

void show_selection_strip(DatabaseService& db, QWidget* strip, QLabel* label, const QString& noun,
                          const std::function<sales::DocumentSelectionTotal()>& total_of)
{
    try {
        const sales::DocumentSelectionTotal total = total_of();
        label->setText(QStringLiteral("Selected ") + QString::number(total.count) + QLatin1Char(' ') + noun +
                       QStringLiteral("(s) | Total: ") + format_money(total.total, home_currency_symbol(db)));
        strip->show();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error calculating ") + noun + QStringLiteral(" running total: ") +
                       error_text(error));
        strip->hide();
    }
}

DocumentTabParts build_document_tab(QWidget* tab, const QString& add_text, const QString& search_placeholder)
{
    DocumentTabParts parts;
    const DocumentTabTop top = document_tab_top(tab, add_text, search_placeholder);
    QVBoxLayout* layout = top.layout;
    parts.add = top.add;
    parts.search = top.search;
    parts.enable_filters = new QCheckBox(QStringLiteral("Enable Filters"));
    parts.enable_filters->setStyleSheet(QStringLiteral("font-size: 11px; color: #2c3e50;"));
    layout->addWidget(parts.enable_filters);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Date From:")));
    parts.date_from = create_date_input(QDate(), 100, tab);
    dates->addWidget(parts.date_from);
    dates->addWidget(new QLabel(QStringLiteral("Date To:")));
    parts.date_to = create_date_input(QDate(), 100, tab);
    dates->addWidget(parts.date_to);
    for (QLineEdit* field : {parts.date_from, parts.date_to})
        check_typed_date(field);
    dates->addStretch();
    layout->addLayout(dates);
    parts.strip = running_total_strip(&parts.strip_label);
    layout->addWidget(parts.strip);
    parts.table = list_table({});
    layout->addWidget(parts.table);
    return parts;
}
