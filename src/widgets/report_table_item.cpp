/*
 * Compares table cells by a value held beside their text, falling back step by step: a total
 * against an ordinary cell first, then numbers, then values as text, and last QTableWidgetItem's
 * own comparison.
 */
#include "widgets/report_table_item.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

bool is_number(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

}  // namespace

ReportTableItem::ReportTableItem(const QString& text, const QVariant& sort_value)
    : QTableWidgetItem(text), sort_value(sort_value)
{
}

ReportTableItem* ReportTableItem::total_cell(const QString& text)
{
    auto* cell = new ReportTableItem(text);
    cell->stays_last = true;
    return cell;
}

ReportTableItem* ReportTableItem::date_cell(const QString& shown, const QString& stored)
{
    return new ReportTableItem(shown, stored);
}

bool ReportTableItem::operator<(const QTableWidgetItem& other) const
{
    const auto* report = dynamic_cast<const ReportTableItem*>(&other);
    if (!report)
        return QTableWidgetItem::operator<(other);
    if (stays_last != report->stays_last) {
        // A descending sort asks "other < this" to put this first, so the answer turns with the
        // order the header shows (a click on it, sortByColumn and re-sorting all set it).
        const QTableWidget* table = tableWidget();
        const bool descending =
            table && table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
        // For a total against an ordinary cell, ascending gives false and descending true; as a
        // descending sort swaps the operands, the total comes last both ways.
        return stays_last ? descending : !descending;
    }
    // As text, "1000" would come before "9".
    if (is_number(sort_value) && is_number(report->sort_value))
        return sort_value.toDouble() < report->sort_value.toDouble();
    // A number against a text is compared as text too.
    if (sort_value.isValid() && report->sort_value.isValid())
        return sort_value.toString() < report->sort_value.toString();
    return QTableWidgetItem::operator<(other);
}

// The copy keeps sort_value and stays_last, which the base class's clone would drop.
QTableWidgetItem* ReportTableItem::clone() const { return new ReportTableItem(*this); }
