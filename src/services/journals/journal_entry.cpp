/*
 * Checks, reads and stores journals typed into a form. A form's texts pass through the small
 * readers for dates, amounts and account codes into one of two checks, which returns either a
 * refusal to show or the date and lines ready to store. Manual journals must stay out of closed
 * periods; accountant journals may be dated inside one, and saving them also redoes the year-end
 * closings from that date. The save functions do not repeat the form checks, so a check has to
 * come first.
 */
#include "services/journals/journal_entry.h"

#include "core/amount_text.h"
#include "ledger/account_lookups.h"
#include "ledger/journal_lines.h"
#include "ledger/year_end_closing.h"
#include "storage/database.h"

#include <QDate>
#include <QRegularExpression>

#include <stdexcept>

namespace journals {

namespace {

const QString kInvalidDateText = QStringLiteral("Please enter a valid date in dd/mm/yyyy format.");

UserMessage _warning(const QString& title, const QString& text)
{
    return UserMessage::warning(title, text);
}

// The date and lines stay empty here, so a refused check never hands out half-read values.
EntryCheck _refused(const QString& title, const QString& text)
{
    EntryCheck check;
    check.refusal = _warning(title, text);
    return check;
}

QString _plain_amount(double amount)
{
    return QString::asprintf("%.2f", amount);
}

// The line number is filled in first and the two texts together in one call, so a percent sign
// followed by a digit in an account name is not taken for a placeholder.
QString _control_refusal_text(int line, const ActiveAccount& account)
{
    const QString name = account.name.isEmpty() ? account.code : account.name;
    return QStringLiteral("Line %1: Cannot post directly to control account '%2' (%3).\n"
                          "Control accounts are managed automatically by the system.")
        .arg(line)
        .arg(name, account.code);
}

// A line's account must be an active account of the chart and no control account.
std::optional<UserMessage> _account_refusal(DatabaseService& db, const QString& code, int line)
{
    const std::optional<ActiveAccount> account = find_active_account(db, code);
    if (!account) {
        return _warning(QStringLiteral("Invalid Account"),
                        QStringLiteral("Account code '%1' not found or inactive for line %2.").arg(code).arg(line));
    }
    // Asked after the lookup because the refusal text needs the account's name.
    if (is_control_account(db, code))
        return _warning(QStringLiteral("Control Account Restriction"), _control_refusal_text(line, *account));
    return std::nullopt;
}

}  // namespace

// The left join keeps lines whose account has left the chart; an inner join would drop them and
// the journal would appear unbalanced. Ordering by line id gives the same order on each load.
QVector<StoredLine> load_journal_lines(DatabaseService& db, qint64 journal_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT jel.account_code, jel.description, jel.debit, jel.credit, coa.name, "
                       "coa.code AS chart_code FROM journal_entry_lines jel "
                       "LEFT JOIN chart_of_accounts coa ON coa.code = jel.account_code "
                       "WHERE jel.journal_entry_id = ? ORDER BY jel.id"),
        {journal_id});
    QVector<StoredLine> lines;
    lines.reserve(rows.size());
    for (const Record& row : rows) {
        StoredLine stored;
        stored.line.account_code = row.value(QStringLiteral("account_code")).toString();
        stored.line.description = row.value(QStringLiteral("description")).toString();
        stored.line.debit = row.value(QStringLiteral("debit")).toDouble();
        stored.line.credit = row.value(QStringLiteral("credit")).toDouble();
        stored.account_name = row.value(QStringLiteral("name")).toString();
        // Judged by the chart's own code and not by the name, since an account in the chart may
        // have an empty name.
        stored.in_chart = !row.value(QStringLiteral("chart_code")).isNull();
        lines.append(stored);
    }
    return lines;
}

// Uses the "code - name" form of account_choices, so a loaded line matches its entry in the list
// and account_code_from_text can read it back. Without a chart entry the bare code is shown.
QString account_field_text(const StoredLine& line)
{
    if (!line.in_chart)
        return line.line.account_code;
    return line.line.account_code + QStringLiteral(" - ") + line.account_name;
}

// Leaves out the accounts that _account_refusal would turn down: inactive ones through the query,
// control accounts one by one in the loop.
QStringList account_choices(DatabaseService& db)
{
    const Records rows = db.query(
        QStringLiteral("SELECT code, name FROM chart_of_accounts WHERE is_active = 1 ORDER BY code"));
    QStringList choices;
    for (const Record& row : rows) {
        const QString code = row.value(QStringLiteral("code")).toString();
        if (is_control_account(db, code))
            continue;
        choices.append(code + QStringLiteral(" - ") + row.value(QStringLiteral("name")).toString());
    }
    return choices;
}

// Takes the code from a picked choice or from free typing. "4000 - Sales - UK" is cut at the first
// separator to "4000". Without a separator, "1200 Bank" gives its first word because that is all
// digits, while "Bank 1200" gives its last. Blank text gives an empty code. Whether the account
// exists is left to the callers.
QString account_code_from_text(const QString& text)
{
    QString code = text.trimmed();
    // The spaces belong to the separator, so a code with a plain hyphen inside, such as "A-10",
    // stays whole.
    const int separator = code.indexOf(QStringLiteral(" - "));
    if (separator >= 0)
        code = code.left(separator).trimmed();
    const QStringList words = code.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.size() > 1) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        return digits.match(words.first()).hasMatch() ? words.first() : words.last();
    }
    return words.isEmpty() ? QString() : words.first();
}

double read_entry_amount(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QStringLiteral("£")).remove(QLatin1Char(','));
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    return ok && qIsFinite(value) ? value : 0.0;
}

// Debits of 150 against credits of 100 show a difference of 50 marked "Dr", the side that is too
// large; the other way round shows "Cr". The flag returned beside the text says whether the totals
// balance.
TotalsText totals_text(double debit, double credit, const QString& currency_sign)
{
    const QString base = QStringLiteral("Total Debit: %1 | Total Credit: %2")
                             .arg(format_money(debit, currency_sign), format_money(credit, currency_sign));
    const double difference = debit - credit;
    // The checks below use the same tolerance, so equal totals get the same verdict here and
    // there. Exact comparison would fail on sums of doubles: 0.1 + 0.2 is not quite 0.3.
    if (qAbs(difference) > 0.01) {
        return {base + QStringLiteral(" | Difference: %1 (%2)")
                           .arg(format_money(qAbs(difference), currency_sign),
                                difference > 0 ? QStringLiteral("Dr") : QStringLiteral("Cr")),
                false};
    }
    return {base + QStringLiteral(" | Balanced ✓"), true};
}

// Turns "5/4/2024" into "2024-04-05", day first. The result holds either a date or an error text,
// never both.
DateReading read_typed_date(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = shape.match(trimmed);
    if (!match.hasMatch())
        return {QString(), QStringLiteral("'%1' does not read as dd/mm/yyyy").arg(trimmed)};
    // The pattern checks the shape alone, so "31/02/2024" gets this far and is refused by the
    // calendar. QDate takes year, month, day, hence the reversed groups.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return {QString(), QStringLiteral("'%1' is not a day of the calendar").arg(trimmed)};
    return {date.toString(QStringLiteral("yyyy-MM-dd")), QString()};
}

// An inactive account gives the same empty result as an unknown one, which is why the refusal text
// names both possibilities.
std::optional<ActiveAccount> find_active_account(DatabaseService& db, const QString& code)
{
    const Records rows =
        db.query(QStringLiteral("SELECT code, name FROM chart_of_accounts WHERE code = ? AND is_active = 1"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    return ActiveAccount{rows.first().value(QStringLiteral("code")).toString(),
                         rows.first().value(QStringLiteral("name")).toString()};
}

namespace {

// The typed date, "YYYY-MM-DD", or why the journal may not stand on it (nor leave the date it
// is stored on, when it is an edit).
std::optional<EntryCheck> _manual_date_refusal(DatabaseService& db, const QString& typed,
                                               std::optional<qint64> journal_id, QString& entry_date)
{
    // Blanks and underscores left in the field are dropped: "_5/04/2024" reads as 5 April, and an
    // untouched "__/__/____" shrinks to "//", which counts as no date and gets the plain message
    // without an error detail.
    QString date_text = typed;
    date_text.remove(QLatin1Char('_')).remove(QLatin1Char(' '));
    if (date_text.isEmpty() || date_text == QLatin1String("//"))
        return _refused(QStringLiteral("Invalid Date"), kInvalidDateText);
    const DateReading date = read_typed_date(date_text);
    if (!date.ok())
        return _refused(QStringLiteral("Invalid Date"), kInvalidDateText + QStringLiteral("\n\nError: ") + date.error);
    const QString locked_text = QStringLiteral(
        "Journal date %1 is locked.\n\nYou cannot post journals on or before the last year-end closing date.\n"
        "Please use a date after the year-end closing.");
    if (db.is_period_locked(date.date)) {
        return _refused(QStringLiteral("Date Locked"),
                        locked_text.arg(QDate::fromString(date.date, QStringLiteral("yyyy-MM-dd"))
                                            .toString(QStringLiteral("dd/MM/yyyy"))));
    }
    // A journal closed since the dialog opened may no longer be changed or moved out.
    if (journal_id) {
        // The stored date is read afresh because the typed one proves nothing about it: moving a
        // journal from a closed year to an open date would still change the closed year. A journal
        // no longer stored has no old date to protect and passes this step.
        const Records stored =
            db.query(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id = ?"), {*journal_id});
        if (!stored.isEmpty()) {
            const QString stored_date = stored.first().value(QStringLiteral("entry_date")).toString();
            if (db.is_period_locked(stored_date))
                return _refused(QStringLiteral("Date Locked"), locked_text.arg(stored_date));
        }
    }
    // Written only after all the date checks have passed, so the caller's date stays untouched on
    // a refusal.
    entry_date = date.date;
    return std::nullopt;
}

// The form's lines with an account and an amount; a refusal when one of them has no description.
std::optional<EntryCheck> _read_manual_lines(const QVector<LineEntry>& entries, QVector<JournalLine>& kept)
{
    // Rows without an account, or with both amounts zero, are passed over, so spare rows in the
    // form do no harm. The description is asked for after that, so an unused row is not refused
    // for lacking one.
    for (int i = 0; i < entries.size(); ++i) {
        const LineEntry& entry = entries.at(i);
        if (entry.account_text.trimmed().isEmpty())
            continue;
        JournalLine line;
        line.account_code = account_code_from_text(entry.account_text);
        line.debit = read_entry_amount(entry.debit_text);
        line.credit = read_entry_amount(entry.credit_text);
        if (line.debit == 0.0 && line.credit == 0.0)
            continue;
        line.description = entry.description.trimmed();
        if (line.description.isEmpty()) {
            return _refused(QStringLiteral("Missing Line Description"),
                            QStringLiteral("Line %1 (Account: %2) is missing a description. Please enter a "
                                           "description for each journal line.")
                                .arg(i + 1)
                                .arg(line.account_code));
        }
        kept.append(line);
    }
    return std::nullopt;
}

// Two lines or more, balanced, each on an account it may post to and on one side only.
std::optional<EntryCheck> _manual_lines_refusal(DatabaseService& db, const QVector<JournalLine>& kept)
{
    // Counts the rows that were kept, not the rows in the form.
    if (kept.size() < 2) {
        return _refused(QStringLiteral("Invalid Entry"),
                        QStringLiteral("Journal entry must have at least 2 lines with amounts."));
    }
    double total_debit = 0.0;
    double total_credit = 0.0;
    for (const JournalLine& line : kept) {
        total_debit += line.debit;
        total_credit += line.credit;
    }
    // The balance is tested before the accounts, so an unbalanced journal is refused without any
    // account lookup.
    if (qAbs(total_debit - total_credit) > 0.01) {
        return _refused(QStringLiteral("Unbalanced Entry"),
                        QStringLiteral("Journal entry must be balanced (Total Debit = Total Credit).\n"
                                       "Debit: £%1, Credit: £%2")
                            .arg(_plain_amount(total_debit), _plain_amount(total_credit)));
    }
    for (int i = 0; i < kept.size(); ++i) {
        const JournalLine& line = kept.at(i);
        const int n = i + 1;
        if (std::optional<UserMessage> refusal = _account_refusal(db, line.account_code, n))
            return EntryCheck{refusal, QString(), {}};
        if (line.debit > 0 && line.credit > 0) {
            return _refused(QStringLiteral("Invalid Entry"),
                            QStringLiteral("Line %1: Cannot have both debit and credit amounts.").arg(n));
        }
    }
    return std::nullopt;
}

}  // namespace

// Runs the checks in a fixed order (date, reference, description, lines) and reports the first
// that fails. The date and lines are written straight into the result, but each refusal returns an
// object of its own, so a partly filled result never leaves here. The id is given for an edit and
// left out for a new journal.
EntryCheck check_manual_journal(DatabaseService& db, const JournalForm& form, std::optional<qint64> journal_id)
{
    EntryCheck check;
    if (std::optional<EntryCheck> refusal = _manual_date_refusal(db, form.date_text, journal_id, check.entry_date))
        return *refusal;
    if (form.reference.trimmed().isEmpty()) {
        return _refused(QStringLiteral("Missing Reference"),
                        QStringLiteral("Reference is mandatory. Please enter a reference for the journal entry."));
    }
    if (form.description.trimmed().isEmpty()) {
        return _refused(
            QStringLiteral("Missing Description"),
            QStringLiteral("Journal description is mandatory. Please enter a description for the journal entry."));
    }
    if (std::optional<EntryCheck> refusal = _read_manual_lines(form.lines, check.lines))
        return *refusal;
    if (std::optional<EntryCheck> refusal = _manual_lines_refusal(db, check.lines))
        return *refusal;
    return check;
}

// Stricter about rows than the manual check: a row without an account is refused and not skipped.
// The period lock is not consulted, since these journals may fall in a closed year;
// closings_to_redo tells which closings that touches.
EntryCheck check_accountant_journal(DatabaseService& db, const JournalForm& form)
{
    const DateReading date = read_typed_date(form.date_text);
    if (!date.ok())
        return _refused(QStringLiteral("Invalid Date"), kInvalidDateText);
    if (form.lines.isEmpty())
        return _refused(QStringLiteral("Validation Error"), QStringLiteral("Please add at least one journal line."));
    QVector<JournalLine> lines;
    double total_debit = 0.0;
    double total_credit = 0.0;
    for (int i = 0; i < form.lines.size(); ++i) {
        const LineEntry& entry = form.lines.at(i);
        const int n = i + 1;
        if (entry.account_text.trimmed().isEmpty()) {
            return _refused(QStringLiteral("Validation Error"),
                            QStringLiteral("Please enter an account for line %1.").arg(n));
        }
        JournalLine line;
        line.account_code = account_code_from_text(entry.account_text);
        line.debit = read_entry_amount(entry.debit_text);
        line.credit = read_entry_amount(entry.credit_text);
        line.description = entry.description;
        // The account is checked before the amounts, so a row with both faults reports the
        // account.
        if (std::optional<UserMessage> refusal = _account_refusal(db, line.account_code, n))
            return {refusal, QString(), {}};
        // Amounts below zero are refused with the zero ones: a line stores non-negative amounts.
        if (line.debit <= 0 && line.credit <= 0) {
            return _refused(QStringLiteral("Validation Error"),
                            QStringLiteral("Line %1 must have either a debit or credit amount.").arg(n));
        }
        if (line.debit > 0 && line.credit > 0) {
            return _refused(QStringLiteral("Validation Error"),
                            QStringLiteral("Line %1 cannot have both debit and credit amounts.").arg(n));
        }
        // Totals grow only from rows that passed their own checks, so the balance test below
        // covers just the lines that will be stored.
        total_debit += line.debit;
        total_credit += line.credit;
        lines.append(line);
    }
    if (qAbs(total_debit - total_credit) > 0.01) {
        return _refused(QStringLiteral("Validation Error"),
                        QStringLiteral("Journal is not balanced.\nTotal Debit: £%1\nTotal Credit: £%2")
                            .arg(format_amount(total_debit), format_amount(total_credit)));
    }
    EntryCheck check;
    check.entry_date = date.date;
    check.lines = lines;
    return check;
}

// Expects a date as yyyy-MM-dd and lines that one of the checks has accepted. With an id the
// journal keeps it, its header is updated and its whole set of lines replaced; without one a new
// journal is written. Either way the id is returned.
qint64 save_journal(DatabaseService& db, std::optional<qint64> journal_id, const QString& entry_date,
                    const QString& reference, const QString& description, const QVector<JournalLine>& lines)
{
    // Stored through the ledger's one rule: lines rounded to pennies, debits equal to credits.
    QVector<::JournalLine> stored;
    // Inside this namespace the plain name means the form's line type, so the ledger's type needs
    // the leading colons. The values are given by position: code, debit, credit, description.
    for (const JournalLine& line : lines)
        stored.append({line.account_code, line.debit, line.credit, line.description});
    TransactionScope scope(db);
    qint64 id = 0;
    if (journal_id) {
        id = *journal_id;
        db.execute(QStringLiteral("UPDATE journal_entries SET entry_date = ?, reference = ?, description = ? "
                                  "WHERE id = ?"),
                   {entry_date, reference, description, id});
        replace_journal_lines(db, id, stored);
    } else {
        id = write_journal(db, {entry_date, reference, description}, stored);
    }
    // Header and lines are committed together; an exception before this point skips the commit, so
    // an edited header cannot be stored with its old lines.
    scope.commit();
    return id;
}

// Gives the dates for redo_closing_question. Saving redoes closings from the journal's date as
// well, so pass the same date to both, or the question will name other closings than those redone.
QStringList closings_to_redo(DatabaseService& db, const QString& entry_date)
{
    return YearEndClosingService(db).closings_from(entry_date);
}

// Expects at least one closing. "2023-12-31" alone gives "the year-end closing of 31/12/2023";
// several are listed with commas after the plural.
QString redo_closing_question(const QString& entry_date, const QStringList& closings)
{
    const auto shown = [](const QString& date) {
        const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        // A date that does not read as yyyy-MM-dd is shown as stored, so the question never has a
        // blank in its place.
        return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : date;
    };
    QStringList dates;
    for (const QString& closing : closings)
        dates << shown(closing);
    const QString which = closings.size() == 1
                              ? QStringLiteral("the year-end closing of ") + dates.first()
                              : QStringLiteral("the year-end closings of ") + dates.join(QStringLiteral(", "));
    // The second placeholder stands twice in the text and a single argument fills both.
    return QStringLiteral("This journal is dated %1, in a year already closed. For the closed year's profit and the "
                          "retained earnings brought forward to include it, %2 must be redone.\n\n"
                          "Save the journal and reverse and redo %2 now, in one step?\n\n"
                          "No saves nothing and keeps the journal open here.")
        .arg(shown(entry_date), which);
}

// The journal must be stored before the closings are redone, as the redone figures are meant to
// include it. The outer transaction spans both steps.
qint64 save_accountant_journal(DatabaseService& db, const QString& entry_date, const QString& reference,
                               const QString& description, const QVector<JournalLine>& lines)
{
    TransactionScope scope(db);
    const qint64 id = save_journal(db, std::nullopt, entry_date, reference, description, lines);
    const YearEndClosingService::Redo redo = YearEndClosingService(db).redo_year_end_closings(entry_date);
    // Throwing leaves before the commit below, so a journal is not kept beside closings that lack
    // it. Callers must catch this as well as database errors.
    if (!redo.ok)
        throw std::runtime_error(
            QString(QStringLiteral("The year-end closing could not be redone: ") + redo.message).toStdString());
    scope.commit();
    return id;
}

}  // namespace journals
