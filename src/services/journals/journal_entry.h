#pragma once

#include "documents/user_interaction.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;

// The rules of the journal dialogs: reading the account code from the account field, the
// checks of the manual journal and of the accountant year-end journal, and storing a journal
// with its lines as one whole.
namespace journals {

// A line as stored: non-negative amounts, at most one above zero.
struct JournalLine {
    QString account_code;
    QString description;
    double debit = 0.0;
    double credit = 0.0;
};

// A grid row of a journal dialog as it stands.
struct LineEntry {
    QString account_text;
    QString description;
    QString debit_text;
    QString credit_text;
};

// What a journal dialog hands over.
struct JournalForm {
    QString date_text;  // as typed, dd/mm/yyyy
    QString reference;
    QString description;
    QVector<LineEntry> lines;
};

// A stored line with its account's name (empty when the code is not in the chart).
struct StoredLine {
    JournalLine line;
    QString account_name;
    bool in_chart = false;
};

// The journal's lines in stored order, joined to the chart.
QVector<StoredLine> load_journal_lines(DatabaseService& db, qint64 journal_id);

// The account field's text of a stored line: "code - name" for a code in the chart, else the code.
QString account_field_text(const StoredLine& line);

// The accounts a line may post to: active, not control accounts, by code, as "code - name".
QStringList account_choices(DatabaseService& db);

// The code in an account field: the text before the first " - "; of several words the first
// when it is all digits, else the last.
QString account_code_from_text(const QString& text);

// An amount field's value: the text without "£", "," and surrounding blanks; 0 when unreadable.
double read_entry_amount(const QString& text);

// "Total Debit: £1.00 | Total Credit: £1.00 | Balanced ✓" or the difference and its side; with
// `balanced` telling which colour it is shown in.
struct TotalsText {
    QString text;
    bool balanced = true;
};
TotalsText totals_text(double debit, double credit, const QString& currency_sign);

// A date typed as day/month/four-digit year, as "YYYY-MM-DD"; or why it does not read.
struct DateReading {
    QString date;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
DateReading read_typed_date(const QString& text);

// The outcome of a dialog's checks: the first refusal, or the date and lines to store.
struct EntryCheck {
    std::optional<UserMessage> refusal;
    QString entry_date;
    QVector<JournalLine> lines;
};

// The manual journal's checks, in order, stopping at the first failure. `journal_id` is the
// journal being edited: one whose stored date is in a closed period is refused too.
EntryCheck check_manual_journal(DatabaseService& db, const JournalForm& form,
                                std::optional<qint64> journal_id = std::nullopt);

// The accountant year-end journal's checks: any valid date, closed periods included.
EntryCheck check_accountant_journal(DatabaseService& db, const JournalForm& form);

// Stores a new journal (no id) or replaces an existing one's header and lines, in one
// transaction: on failure nothing is written. Returns the journal's id. The system and
// year-end flags keep their defaults. Database errors reach the caller.
qint64 save_journal(DatabaseService& db, std::optional<qint64> journal_id, const QString& entry_date,
                    const QString& reference, const QString& description, const QVector<JournalLine>& lines);

// The year-end dates of the closings that a journal dated `entry_date` leaves out of date: those
// of its year and after. Empty for a date after every closing.
QStringList closings_to_redo(DatabaseService& db, const QString& entry_date);
// The question asked before such a journal is saved: its closings must be redone.
QString redo_closing_question(const QString& entry_date, const QStringList& closings);

// Stores an accountant year-end journal (a new one) and, in the same transaction, reverses and
// redoes with the closing's own functions the closings its date leaves out of date, so that the
// closed year's profit, its closing journal and the retained earnings brought forward all take
// it in. On any failure nothing is written: a failed closing throws with its error. Returns
// the journal's id.
qint64 save_accountant_journal(DatabaseService& db, const QString& entry_date, const QString& reference,
                               const QString& description, const QVector<JournalLine>& lines);

// The active account of the code with its name; none when missing or inactive.
struct ActiveAccount {
    QString code;
    QString name;
};
std::optional<ActiveAccount> find_active_account(DatabaseService& db, const QString& code);

}  // namespace journals
