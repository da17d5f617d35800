#pragma once

#include <QTableWidgetItem>

// A table cell that shows one text and sorts by another, so that a date column shown as
// dd/mm/yyyy sorts by date. Against any other kind of cell it compares as QTableWidgetItem does.
class DateTableWidgetItem : public QTableWidgetItem {
public:
    DateTableWidgetItem(const QString& text, const QString& sort_value);

    // A cell for a stored "YYYY-MM-DD" date: shown as dd/mm/yyyy, sorted by the stored text;
    // text that is no such date is both shown and sorted as it stands.
    static DateTableWidgetItem* from_stored_date(const QString& stored);

    bool operator<(const QTableWidgetItem& other) const override;
    QTableWidgetItem* clone() const override;

    // Compared as text.
    QString sort_value;
};
