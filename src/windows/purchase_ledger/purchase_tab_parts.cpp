#include "windows/purchase_ledger/purchase_tab_parts.h"

#include <QDate>
#include <QHeaderView>
#include <QTableWidget>

QString purchase_date_display(const QString& date_text)
{
    if (date_text.isEmpty())
        return QString();
    if (date_text.size() == 10 && date_text.contains(QLatin1Char('-'))) {
        const QDate date = QDate::fromString(date_text, QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : date_text;
    }
    if (date_text.size() == 10 && date_text.contains(QLatin1Char('/')))
        return date_text;
    return date_text.trimmed();
}

QTableWidget* document_list_table()
{
    auto* table = new QTableWidget;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(true);
    table->horizontalHeader()->setStretchLastSection(true);
    // "S/No" numbers the rows already.
    table->verticalHeader()->hide();
    return table;
}
