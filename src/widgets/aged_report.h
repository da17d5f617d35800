#pragma once

#include "core/aging.h"

#include <QDialog>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class DatabaseService;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

// The aged report table of a ledger page and its drill-down, for customers or suppliers.

// How the debtor and creditor reports write their home-currency figures: the home currency's
// sign (read once, here) and the amount.
std::function<QString(double)> report_money(DatabaseService& db);

// How a ledger names things in its aged report.
struct AgedReportTexts {
    QString party_heading;       // "Customer"
    QString document_heading;    // "Invoice #"
    QString documents;           // "Invoices", in drill-down titles
    QString nothing_title;       // "No Invoices"
    QString nothing_text;        // "No invoices found for this selection."
    // Drill-down titles name a bucket by its key ("Days 31 60") rather than its label.
    bool titles_by_key = true;
    // Bucket amounts above zero in red.
    bool red_buckets = false;
    // A party's Total cell in bold, as the TOTAL row is.
    bool bold_party_totals = true;
};

// Item data of the amount cells: the column's key, and the party (its position in the list
// drawn) or, on the TOTAL row, the positions of every party shown.
enum AgedCellRole { AgedKeyRole = Qt::UserRole + 40, AgedPartyRole, AgedTotalsRole };

// Draws the seven columns, one row per shown party ("{code} - {name}", the five sums and the
// total, each `money(amount)`) and, when any is shown, a bold TOTAL row of the
// shown parties' sums. Sorting is off while filling and back as it was after; amounts sort by
// value and the TOTAL row stays last. The caller sizes the columns.
void fill_aged_table(QTableWidget* table, const QVector<aging::AgedParty>& parties, const QVector<int>& shown,
                     const std::function<QString(double)>& money, const AgedReportTexts& texts);

// What a double-clicked cell lists: the documents behind it and the dialog's title. `valid` is
// false for the first column or a cell without data. The cell's own data decides, so sorting
// or searching the table never changes it.
struct AgedDrillDown {
    bool valid = false;
    QString title;
    QVector<aging::AgedDocument> documents;
};
AgedDrillDown aged_drill_down(const QTableWidget* table, int row, int column,
                              const QVector<aging::AgedParty>& parties, const AgedReportTexts& texts);

// The modal list of a drill-down: number, dates as dd/mm/yyyy, outstanding, days overdue and
// age category, at least 800 by 400, with "Close". A model lists the documents, so a TOTAL cell
// of every outstanding document opens at once.
class AgedDrillDownDialog : public QDialog {
    Q_OBJECT
public:
    AgedDrillDownDialog(const AgedDrillDown& drill_down, const AgedReportTexts& texts,
                        const std::function<QString(double)>& money, QWidget* parent = nullptr);

    QTableView* table = nullptr;
    QPushButton* close_btn = nullptr;
};

// A double-click on an aged report cell: nothing off the amounts, "nothing found" for an empty
// bucket, else the drill-down dialog.
void open_aged_drill_down(QWidget* parent, const QTableWidget* table, int row, int column,
                          const QVector<aging::AgedParty>& parties, const AgedReportTexts& texts,
                          const std::function<QString(double)>& money);

// Connects the end of an edit of the As of Date to `load`, once per text: Return and the focus
// leaving the field both end an edit, and so does the warning box of a bad date as it takes the
// focus, which would ask again. "Load Report" calls `load` itself and always answers.
void on_as_of_date_finished(QLineEdit* input, QObject* context, const std::function<void()>& load);

// The historic report's As of Date as "YYYY-MM-DD": none while fewer than 8 characters are
// typed, and none after the "Invalid Date" warning for text that is no date.
std::optional<QString> read_as_of_date(QWidget* parent, const QLineEdit* input);
