#pragma once

#include <QTableWidgetItem>
#include <QVariant>

// A cell of a report table (aged and historic debtors and creditors) that sorts by its value
// rather than by its text: amounts by size ("£9.00" before "£1,000.00"), days as numbers, dates
// by their stored "YYYY-MM-DD". The cells of a TOTAL row stay below every other row whichever
// way a column is sorted. Against a cell of another kind it compares as QTableWidgetItem does.
class ReportTableItem : public QTableWidgetItem {
public:
    // `sort_value`: a number, or text; invalid sorts by the shown text.
    explicit ReportTableItem(const QString& text, const QVariant& sort_value = QVariant());

    // A cell of the TOTAL row.
    static ReportTableItem* total_cell(const QString& text);
    // A stored "YYYY-MM-DD" date shown as dd/mm/yyyy (`shown`), sorted by the stored text.
    static ReportTableItem* date_cell(const QString& shown, const QString& stored);

    bool operator<(const QTableWidgetItem& other) const override;
    QTableWidgetItem* clone() const override;

    QVariant sort_value;
    bool stays_last = false;
};
