/*
 * Builds table cells that show a date as dd/mm/yyyy and keep the stored text as the key by which
 * two such cells are compared.
 */
#include "widgets/date_table_widget_item.h"

#include "core/dates.h"

DateTableWidgetItem::DateTableWidgetItem(const QString& text, const QString& sort_value)
    : QTableWidgetItem(text), sort_value(sort_value)
{
}

DateTableWidgetItem* DateTableWidgetItem::from_stored_date(const QString& stored)
{
    const QDate date = date_from_text(stored);
    return new DateTableWidgetItem(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored, stored);
}

bool DateTableWidgetItem::operator<(const QTableWidgetItem& other) const
{
    if (const auto* date_item = dynamic_cast<const DateTableWidgetItem*>(&other))
        return sort_value < date_item->sort_value;
    return QTableWidgetItem::operator<(other);
}

// Without this override a copied cell would be a plain item and lose its sort key.
QTableWidgetItem* DateTableWidgetItem::clone() const { return new DateTableWidgetItem(*this); }
