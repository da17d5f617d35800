// The engine against a plain reading of its rules on generated books: every account of the
// trial balance, every account balance and the net income, to 1e-9.
#include "support/fixtures.h"
#include "support/generated_book.h"

#include "ledger/bank_line_figures.h"
#include "ledger/ledger.h"
#include "storage/money.h"
#include "ledger/receipt_payment_exclusion.h"
#include "core/reference_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using testing_support::GeneratedBookCodes;
using testing_support::GeneratedBookShape;
using testing_support::TempDatabase;

namespace {

// The rules read the plainest way: every row loaded into memory, every test written out.
class ReferenceLedger {
public:
    // Copies the tables into memory once and keeps no handle on the database, so rows written
    // after construction are not seen. Tests therefore finish their inserts before building one.
    explicit ReferenceLedger(DatabaseService& db)
    {
        // COALESCE turns a NULL flag into 0, so a journal that was never marked counts as an
        // ordinary one.
        for (const Record& r : db.query("SELECT id, entry_date, reference, COALESCE(is_year_end, 0) AS ye "
                                        "FROM journal_entries")) {
            journals_.insert(r.value("id").toLongLong(),
                             {r.value("entry_date").toString(), r.value("reference").toString(),
                              r.value("ye").toInt() != 0});
        }
        for (const Record& r : db.query("SELECT journal_entry_id, account_code, debit, credit FROM journal_entry_lines"))
            lines_.append({r.value("journal_entry_id").toLongLong(), r.value("account_code").toString(),
                           r.value("debit").toDouble(), r.value("credit").toDouble()});
        for (const Record& r : db.query("SELECT id, coa_code, currency FROM bank_accounts"))
            banks_.insert(r.value("id").toLongLong(), {r.value("coa_code").toString(), r.value("currency").toString()});
        for (const Record& r : db.query("SELECT bank_account_id, transaction_date, description, amount, nominal_code "
                                        "FROM bank_transactions ORDER BY id"))
            bank_lines_.append({r.value("bank_account_id").toLongLong(), r.value("transaction_date").toString(),
                                r.value("description").toString(), r.value("amount").toDouble(),
                                r.value("nominal_code")});
        // The order is part of the rule: converted() keeps the last matching row, so the latest
        // effective date wins, and among rates of the same date the one created last, then the
        // higher id.
        for (const Record& r : db.query("SELECT currency_code, effective_date, rate_to_default FROM exchange_rates "
                                        "ORDER BY effective_date, created_at, id"))
            rates_.append({r.value("currency_code").toString(), r.value("effective_date").toString(),
                           r.value("rate_to_default")});
        home_ = home_currency(db);
        // Needs journals_ and lines_ filled first. The receipt and payment lines are indexed by
        // day here so that covered() need not go through every journal line for every bank line.
        for (const Line& line : lines_) {
            // For a line whose journal does not exist, this lookup inserts a default Journal with
            // an empty date and reference. The empty date sorts before any real day, which is why
            // such a line posts nothing in trial_balance().
            const Journal& journal = journals_[line.journal_id];
            if (journal.reference.startsWith("RCP", Qt::CaseInsensitive) ||
                journal.reference.startsWith("PAY", Qt::CaseInsensitive))
                receipt_lines_.insert(journal.date, {line.code, journal.reference});
        }
    }

    // Both ends are inclusive, and dates are compared as text, which works because they are
    // written year first. A cumulative trial balance is asked for by passing a very early from
    // date, as this method has no flag for it.
    TrialBalance trial_balance(const QString& from, const QString& to, bool exclude_closing) const
    {
        TrialBalance tb;
        // Merges accounts by trimmed code, so " 2100" and "2100" add up under one key, and a blank
        // code posts nothing. The key is created even when both amounts are 0, so an account
        // touched only by zero lines still appears in the result.
        auto post = [&tb](const QString& code, double debit, double credit) {
            if (code.trimmed().isEmpty())
                return;
            tb[code.trimmed()].debit += debit;
            tb[code.trimmed()].credit += credit;
        };
        for (const Line& line : lines_) {
            const Journal& journal = journals_[line.journal_id];
            // A flagged year-end journal is left out whatever exclude_closing says. The flag
            // argument matters only for a journal that carries the closing reference without being
            // marked.
            if (journal.date < from || journal.date > to || journal.year_end ||
                (exclude_closing && journal.reference == "YEAR-END-CLOSING"))
                continue;
            post(line.code, line.debit, line.credit);
        }
        for (const BankLine& line : bank_lines_) {
            // These lines drop out whole, bank side included. An empty nominal code that is not
            // NULL passes this test and is handled below, where only its bank side posts.
            if (line.date < from || line.date > to || line.nominal.isNull() || line.nominal.toString() == "5001" ||
                !banks_.contains(line.bank))
                continue;
            const Bank& bank = banks_[line.bank];
            // The question is asked of the bank's own account: if a receipt or payment journal of
            // that day already posted there, both sides of the bank line are dropped, since
            // posting them again would count the same money twice.
            if (covered(line, bank.coa_code))
                continue;
            // Converted and rounded once, so both sides carry the same figure. The euro takings of
            // 250.0 on 2024-03-15 at 0.86 become 215.00, a debit on 5040 and a credit on 1000.
            const double amount = converted(line.amount, bank.currency, line.date);
            // A bank without a chart code posts its nominal side alone: the 70.0 into the Cash
            // bank credits 1000 and debits nothing.
            if (!bank.coa_code.isEmpty())
                post(bank.coa_code, amount > 0 ? amount : 0.0, amount < 0 ? -amount : 0.0);
            if (!line.nominal.toString().isEmpty())
                post(line.nominal.toString(), amount < 0 ? -amount : 0.0, amount > 0 ? amount : 0.0);
        }
        return tb;
    }

    // Differs from trial_balance() on purpose of the rule being checked: codes are matched
    // exactly, without trimming, there is no from date, and flagged year-end journals count unless
    // exclude_closing is set and they carry the closing reference. The result is debit less
    // credit.
    double account_balance(const QString& code, const QString& as_of, bool exclude_closing) const
    {
        double journal_part = 0.0;
        for (const Line& line : lines_) {
            const Journal& journal = journals_[line.journal_id];
            if (line.code == code && journal.date <= as_of &&
                !(exclude_closing && journal.reference == "YEAR-END-CLOSING"))
                journal_part += line.debit - line.credit;
        }
        double nominal_part = 0.0;
        double bank_part = 0.0;
        for (const BankLine& line : bank_lines_) {
            // Here coverage is tested against the account asked for, not the bank's account. A
            // line whose receipt journal touches the bank but not the nominal account is thus left
            // out of the bank's balance and still counted in the nominal's.
            if (line.date > as_of || !banks_.contains(line.bank) || covered(line, code))
                continue;
            const Bank& bank = banks_[line.bank];
            // Money into the bank is a credit on the nominal account, hence the minus. 5001 is not
            // excluded on this side, so asking for that account itself does count its bank lines.
            if (line.nominal.toString() == code && !line.nominal.isNull())
                nominal_part -= converted(line.amount, bank.currency, line.date);
            // The bank side follows the trial balance: no NULL nominal and no 5001, while an empty
            // nominal code counts. A line whose nominal is the bank's own code adds to both parts
            // and cancels out.
            if (bank.coa_code == code && !line.nominal.isNull() && line.nominal.toString() != "5001")
                bank_part += converted(line.amount, bank.currency, line.date);
        }
        // Each part is rounded before it is added, and the sum again after each addition. The
        // balances are compared almost bit for bit, so adding first and rounding once could give a
        // different last penny.
        return round_money(round_money(round_money(journal_part) + round_money(nominal_part)) + round_money(bank_part));
    }

private:
    struct Journal {
        QString date;
        QString reference;
        // Read from the flag column alone; the closing reference is tested separately, because a
        // journal can have one without the other.
        bool year_end = false;
    };
    struct Line {
        qint64 journal_id;
        QString code;
        double debit;
        double credit;
    };
    struct Bank {
        QString coa_code;
        QString currency;
    };
    struct BankLine {
        qint64 bank;
        QString date;
        QString description;
        double amount;
        // Held as a QVariant because NULL and an empty string mean different things here: a NULL
        // nominal keeps the line out of the trial balance, an empty one still posts the bank side.
        QVariant nominal;
    };
    struct Rate {
        QString currency;
        QString date;
        QVariant rate;
    };

    // Gives the amount in the home currency, rounded in every case. Rounding happens per line,
    // before any adding up, so totals are sums of rounded figures.
    double converted(double amount, const QString& currency, const QString& date) const
    {
        // A blank currency is taken as the home currency. This comparison ignores case and
        // surrounding blanks, whereas the rate lookup below wants an exact match.
        if (currency.trimmed().isEmpty() || currency.trimmed().compare(home_, Qt::CaseInsensitive) == 0)
            return round_money(amount);
        const Rate* latest = nullptr;
        for (const Rate& rate : rates_) {
            // No early exit: rates_ is in date order, so each later match replaces the one before,
            // and the last one standing is the rate in force on that day.
            if (rate.currency == currency && rate.date <= date)
                latest = &rate;
        }
        // A missing, NULL or zero rate leaves the amount as it is; there is no falling back to an
        // earlier usable rate. The -40.0 of 2024-07-15 finds the 0 of 2024-06-01 and stays -40.00,
        // although 0.86 was set in March.
        if (!latest || latest->rate.isNull() || latest->rate.toDouble() == 0.0)
            return round_money(amount);
        return round_money(amount * latest->rate.toDouble());
    }

    // Tells whether a receipt or payment journal of the same day already posted to the given
    // account for this bank line. Amounts are not compared; the day, the account and the document
    // number decide.
    bool covered(const BankLine& line, const QString& account) const
    {
        if (!line.description.startsWith("Receipt ", Qt::CaseInsensitive) &&
            !line.description.startsWith("Payment ", Qt::CaseInsensitive))
            return false;
        // When the description yields no number, any receipt or payment journal line of that day
        // on the account is enough to cover the bank line.
        const QString number = receipt_payment_document_number(line.description);
        // A QMultiHash keeps entries of equal key next to each other, so the walk starts at the
        // day's first entry and stops as soon as the key changes.
        for (auto it = receipt_lines_.constFind(line.date); it != receipt_lines_.cend() && it.key() == line.date; ++it) {
            if (it->first == account && (number.isEmpty() || contains_reference(it->second, number)))
                return true;
        }
        return false;
    }

    QHash<qint64, Journal> journals_;
    QVector<Line> lines_;
    QHash<qint64, Bank> banks_;
    QVector<BankLine> bank_lines_;
    QVector<Rate> rates_;
    QString home_;
    // Day to the account and reference of each line of that day's receipt and payment journals.
    QMultiHash<QString, QPair<QString, QString>> receipt_lines_;
};

// Rows the generator never writes but stored books may hold.
void add_oddities(DatabaseService& db)
{
    // Stored with a leading blank: the trial balance folds it into 2100, while account balances
    // treat it as a code of its own.
    db.execute("INSERT INTO chart_of_accounts (code, name, category) VALUES (' 2100', 'Padded', 'Admin Expenses')");
    // Eleven digits, more than a 32-bit integer can hold, so the code has to survive as text or as
    // something wider.
    db.execute("INSERT INTO chart_of_accounts (code, name, category) VALUES ('21000000001', 'Long code', "
               "'Admin Expenses')");
    db.execute("INSERT INTO chart_of_accounts (code, name, category) VALUES ('5040', 'Euro Account', 'Bank & Cash')");
    db.execute("INSERT OR IGNORE INTO currencies (code, name, country) VALUES ('EUR', 'Euro', 'Europe')");
    // The zero in the middle makes three stretches: 0.86 from March, unconverted amounts from June
    // to the end of August, and 0.84 from September.
    db.execute("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) VALUES "
               "('EUR', 0.86, '2024-03-01'), ('EUR', 0, '2024-06-01'), ('EUR', 0.84, '2024-09-01')");
    const qint64 euros = db.execute_return_id("INSERT INTO bank_accounts (name, coa_code, currency) "
                                              "VALUES ('Euros', '5040', 'EUR')");
    const qint64 no_code = db.execute_return_id("INSERT INTO bank_accounts (name, currency) VALUES ('Cash', 'GBP')");
    // Calling first() needs the pound bank to be there already, so the generated book has to be
    // written before this function runs.
    const qint64 pounds = db.query("SELECT id FROM bank_accounts WHERE coa_code = ?", {GeneratedBookCodes::pound_bank()})
                              .first()
                              .value("id")
                              .toLongLong();
    // The nominal is a QVariant so that one row can hold a NULL among the codes.
    const struct {
        qint64 bank;
        const char* date;
        double amount;
        QVariant nominal;
        const char* description;
    } lines[] = {
        {euros, "2024-01-15", 100.0, "1000", "Before any euro rate"},
        {euros, "2024-03-15", 250.0, "1000", "Takings"},
        {euros, "2024-07-15", -40.0, "3000", "Charges on a day whose rate is 0"},
        {euros, "2024-10-02", 12.0, QVariant(), "No nominal code"},
        {no_code, "2024-05-05", 70.0, "1000", "Bank without a chart code"},
        {euros, "2024-11-11", 5.0, " 2100", "Padded nominal"},
        {euros, "2025-02-03", -8.0, "21000000001", "Long nominal"},
    };
    for (const auto& line : lines)
        db.execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                   "nominal_code) VALUES (?, ?, ?, ?, ?)",
                   {line.bank, line.date, line.description, line.amount, line.nominal});
    // An empty nominal code (not NULL) from a file written without foreign keys: the bank side posts.
    db.execute("PRAGMA foreign_keys = OFF");
    db.execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code) "
               "VALUES (?, '2024-08-20', 'Empty nominal code', 15.0, '')",
               {pounds});
    // SQLite checks foreign keys as rows are written, not when the setting is turned back on, so
    // the row above stays. The setting has no effect inside an open transaction.
    db.execute("PRAGMA foreign_keys = ON");
    // A receipt journal in lower case covering a euro line of its day, and its bank line.
    const qint64 id = db.execute_return_id("INSERT INTO journal_entries (entry_date, reference) "
                                           "VALUES ('2024-04-04', 'rcp-RCP-77777')");
    // The 43.0 is the bank line's 50.0 at 0.86. Were the bank line not recognised as covered, 5040
    // would show 86.0 for the day instead of 43.0. The two 1.5 lines balance each other and put
    // the odd codes into a journal as well.
    db.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES "
               "(?, '5040', 43.0, 0), (?, '5500', 0, 43.0), (?, ' 2100', 1.5, 0), (?, '21000000001', 0, 1.5)",
               {id, id, id, id});
    db.execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code) "
               "VALUES (?, '2024-04-04', 'RECEIPT rcp-77777 - Invoice INV-7', 50.0, '5500')",
               {euros});
    // A journal of June 2024 whose lines were written again, and one given an extra line later:
    // their lines now lie after every other line.
    const qint64 rewritten = db.query("SELECT id FROM journal_entries WHERE entry_date >= '2024-06-10' "
                                      "ORDER BY entry_date, id LIMIT 1").first().value("id").toLongLong();
    // The line ids are left out of the copy so that the rows get new ones when written back. The
    // temporary table lasts as long as the connection, so running this function twice on one
    // database would fail here.
    db.execute("CREATE TEMP TABLE copied AS SELECT journal_entry_id, account_code, debit, credit, description "
               "FROM journal_entry_lines WHERE journal_entry_id = ?", {rewritten});
    db.execute("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?", {rewritten});
    db.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
               "SELECT * FROM copied");
    // Uses the id three above as it stands, so it relies on the generator having numbered its
    // journals without a gap there. The added line has no counterpart, which leaves that journal
    // out of balance; the comparison does not need it balanced.
    db.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
               "VALUES (?, '2200', 9.99, 0)", {rewritten + 3});
    // A journal dated long before it was entered.
    const qint64 late = db.execute_return_id("INSERT INTO journal_entries (entry_date, reference) "
                                             "VALUES ('2023-02-10', 'JNL-LATE')");
    // Its id is above the generated ones while its date lies early, so id order and date order
    // disagree. The February 2023 window is there to pick it up.
    db.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES "
               "(?, '2030', 120.0, 0), (?, '6020', 0, 120.0)", {late, late});
}

// Codes are returned untrimmed, so " 2100" and "2100" are each asked for as separate accounts.
QStringList all_codes(DatabaseService& db)
{
    QStringList codes;
    for (const Record& r : db.query("SELECT code FROM chart_of_accounts ORDER BY code"))
        codes << r.value("code").toString();
    return codes;
}

// Keys are compared as well as figures, so an account that one side lists with zero amounts and
// the other leaves out is a failure. The tolerance is 1e-9 up to an amount of 1 and grows with the
// amount beyond that: 250000 may differ by 0.00025.
void expect_same(const TrialBalance& engine, const TrialBalance& reference, const QString& what)
{
    EXPECT_EQ(engine.keys(), reference.keys()) << what.toStdString();
    for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
        const TrialBalanceEntry got = engine.value(it.key());
        EXPECT_NEAR(got.debit, it->debit, 1e-9 * std::max(1.0, std::fabs(it->debit)))
            << what.toStdString() << " " << it.key().toStdString();
        EXPECT_NEAR(got.credit, it->credit, 1e-9 * std::max(1.0, std::fabs(it->credit)))
            << what.toStdString() << " " << it.key().toStdString();
    }
}

// Runs each test on a fresh temporary database filled from the seed given as parameter, so what
// one test writes does not reach another.
class LedgerAgainstReference : public ::testing::TestWithParam<quint32> {
protected:
    void SetUp() override
    {
        GeneratedBookShape shape;
        shape.journals = 1200;
        shape.bank_lines = 600;
        shape.seed = GetParam();
        // Must come before add_oddities(), which looks up the pound bank and a journal from June
        // 2024 in the generated rows.
        testing_support::generate_book(db(), shape);
        add_oddities(db());
    }
    DatabaseService& db() { return temp.db(); }

    TempDatabase temp;
};

// Takes the reference's snapshot first, then compares it with the engine asked window by window
// and with the engine asked for all windows together. Callers make their changes to the book
// beforehand.
void expect_trial_balances_agree(DatabaseService& db)
{
    const ReferenceLedger reference(db);
    // Besides whole years and a quarter, the windows cover single days, a month with a rewritten
    // journal, a year far beyond the data and a range whose end lies before its start. The last
    // two have to come out empty on both sides.
    const struct {
        const char* from;
        const char* to;
        bool period_only;
        bool exclude_closing;
    } windows[] = {
        {"2025-01-01", "2025-12-31", false, false}, {"2025-01-01", "2025-12-31", true, false},
        {"2024-01-01", "2024-12-31", true, true},   {"2024-04-01", "2024-06-30", true, false},
        {"2023-12-31", "2023-12-31", true, false},  {"2023-12-31", "2023-12-31", true, true},
        {"2024-04-04", "2024-04-04", true, false},  {"2030-01-01", "2030-12-31", true, false},
        {"2024-06-01", "2024-06-30", true, false},  {"2023-02-01", "2023-02-28", true, false},
        {"2024-02-01", "2024-01-01", true, false},  {"2025-01-01", "2025-12-31", false, true},
    };
    std::vector<TrialBalanceWindow> together;
    for (const auto& w : windows) {
        const QString what = QString("%1 %2 %3 %4").arg(w.from, w.to).arg(w.period_only).arg(w.exclude_closing);
        // The reference knows only ranges, so a cumulative window is passed to it with a from date
        // earlier than any entry, while the engine gets the original date and the flag.
        expect_same(db.get_trial_balance(w.from, w.to, w.period_only, w.exclude_closing),
                    reference.trial_balance(w.period_only ? w.from : "0001-01-01", w.to, w.exclude_closing), what);
        together.push_back({w.from, w.to, w.period_only, w.exclude_closing});
    }
    // Several at once read the journal lines from their day totals and the bank lines from their
    // groups' figures: the same figures, whether the groups were worked out on the way (just
    // written) or stored (as after an opening).
    for (const char* groups : {"worked out on the way", "stored"}) {
        // Runs on the second pass only, and the order of the passes matters: once the figures are
        // stored, the way they are worked out during the query would no longer be exercised.
        // Comparing with a std::string compares the text, not the pointers.
        if (groups == std::string("stored"))
            bank_line_figures::refresh(db);
        const std::vector<TrialBalance> trial_balances = LedgerEngine(db).get_trial_balances(together);
        // The loop below indexes the results and windows by the same position, so a differing size
        // has to stop the function here.
        ASSERT_EQ(trial_balances.size(), together.size());
        for (size_t i = 0; i < together.size(); ++i) {
            const auto& w = windows[i];
            const QString what = QString("together, bank groups %1: %2 %3 %4 %5")
                                     .arg(groups, w.from, w.to)
                                     .arg(w.period_only)
                                     .arg(w.exclude_closing);
            expect_same(trial_balances[i],
                        reference.trial_balance(w.period_only ? w.from : "0001-01-01", w.to, w.exclude_closing), what);
        }
    }
}

TEST_P(LedgerAgainstReference, TrialBalancesAgreeOnEveryAccount)
{
    expect_trial_balances_agree(db());
}

// Journal ids far apart (a file whose ids jumped) and lines whose journal is gone (an older
// file written without foreign keys): the journals are looked up by id another way, and the
// lines without a journal post nothing.
TEST_P(LedgerAgainstReference, TrialBalancesAgreeWithJournalIdsFarApartAndLinesWithoutJournal)
{
    // Well above the ids of the 1200 generated journals, which leaves a wide gap. The ids on
    // either side of it are used below for lines that have no journal.
    const qint64 far = 50000000;
    db().execute("INSERT INTO journal_entries (id, entry_date, reference) VALUES (?, '2024-04-04', 'PAY-PAY-88888')",
                 {far});
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES "
                 "(?, '2100', 30.0, 0), (?, ?, 0, 30.0)",
                 {far, far, GeneratedBookCodes::pound_bank()});
    // The journal above posts to the pound bank on the same day under the same number, so this
    // line is covered. Account 2100 should get 30.0 from the pair, not 60.0.
    db().execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code) "
                 "SELECT id, '2024-04-04', 'Payment PAY-88888', -30.0, '2100' FROM bank_accounts WHERE coa_code = ?",
                 {GeneratedBookCodes::pound_bank()});
    db().execute("PRAGMA foreign_keys = OFF");
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES "
                 "(?, '2100', 500.0, 0), (?, '1000', 0, 500.0)",
                 {far - 1, far + 1});
    db().execute("PRAGMA foreign_keys = ON");
    expect_trial_balances_agree(db());
}

// A book as it stands after its last year's closing: the closing journals (flagged, and one
// only referenced as such) hold the highest ids. The cumulative trial balance then reads every
// line past them, a period's reads its range and counts what lies outside.
TEST_P(LedgerAgainstReference, TrialBalancesAgreeWhenTheClosingsHoldTheHighestIds)
{
    // The two flagged closings stay out of every window; the third, marked by its reference alone,
    // stays out only where closings are excluded. The cumulative 2025 window without exclusion
    // therefore gets 812.5 on 1000 from these journals once, not three times.
    for (const auto& [date, flagged] : {std::make_pair("2025-12-31", 1), std::make_pair("2024-12-31", 1),
                                        std::make_pair("2025-12-31", 0)}) {
        const qint64 id = db().execute_return_id("INSERT INTO journal_entries (entry_date, reference, is_year_end) "
                                                 "VALUES (?, 'YEAR-END-CLOSING', ?)",
                                                 {date, flagged});
        db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES "
                     "(?, '1000', 812.5, 0), (?, '7001', 0, 812.5)",
                     {id, id});
    }
    expect_trial_balances_agree(db());
}

// The accounts' movements, read from the journals' day totals and the bank lines: each window's
// trial balance, with as many postings per account as the engine's stream has.
TEST_P(LedgerAgainstReference, AccountMovementsAreTheTrialBalancesWithTheirPostingsCounted)
{
    // A journal referenced as the closing without the flag: the windows leaving closings out
    // take it off what the day totals count.
    const qint64 id = db().execute_return_id("INSERT INTO journal_entries (entry_date, reference) "
                                             "VALUES ('2024-06-30', 'YEAR-END-CLOSING')");
    // The line on 6500 has no amounts, so it changes no figure; the posting counts and the set of
    // accounts are what show whether it was read.
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES "
                 "(?, '1000', 33.3, 0), (?, '7001', 0, 33.3), (?, '6500', 0, 0)",
                 {id, id, id});
    LedgerEngine engine(db());
    // The cumulative windows leave the from date empty, as it is not meant to matter there; the
    // posting stream below is started from the beginning of the books instead.
    const std::vector<TrialBalanceWindow> windows = {
        {"", "2024-12-31", false, false},          {"", "2025-12-31", false, true},
        {"2024-01-01", "2024-12-31", true, true},  {"2024-06-01", "2024-06-30", true, false},
        {"2024-06-30", "2024-06-30", true, true},  {"2024-04-04", "2024-04-04", true, false},
        {"2030-01-01", "2030-12-31", true, false}, {"2024-02-01", "2024-01-01", true, false},
    };
    const std::vector<AccountMovements> movements = engine.get_account_movements(windows);
    ASSERT_EQ(movements.size(), windows.size());
    for (size_t w = 0; w < windows.size(); ++w) {
        const TrialBalanceWindow& window = windows[w];
        const QString what = QString("%1 %2 %3").arg(window.from_date, window.to_date).arg(window.exclude_year_end_closing);
        TrialBalance as_trial_balance;
        // Drops the posting counts so that the same comparison as for trial balances can be used.
        // The expected figures come from the engine's own single-window trial balance, not from
        // the reference.
        for (auto it = movements[w].cbegin(); it != movements[w].cend(); ++it)
            as_trial_balance.insert(it.key(), {it->debit, it->credit});
        expect_same(as_trial_balance,
                    engine.get_trial_balance(window.from_date, window.to_date, window.period_balances_only,
                                             window.exclude_year_end_closing),
                    what);
        QHash<QString, qint64> postings;
        PostingStreamOptions options;
        options.exclude_year_end_closing = window.exclude_year_end_closing;
        // Counts postings independently by walking the stream one by one, with the same range and
        // closing option as the window.
        engine.for_each_posting(window.period_balances_only ? window.from_date : LedgerEngine::beginning_of_books(),
                                window.to_date, options, [&postings](const LedgerPosting& posting) {
                                    // Trimmed and filtered the way the trial balance does it,
                                    // otherwise padded codes would be counted under a key of their
                                    // own.
                                    if (!posting.account_code.trimmed().isEmpty())
                                        ++postings[posting.account_code.trimmed()];
                                });
        for (auto it = movements[w].cbegin(); it != movements[w].cend(); ++it)
            EXPECT_EQ(it->postings, postings.value(it.key())) << what.toStdString() << " " << it.key().toStdString();
        // The loop above only visits accounts that the movements contain; equal sizes also rule
        // out an account that the stream posts to and the movements lack.
        EXPECT_EQ(movements[w].size(), postings.size()) << what.toStdString();
    }
}

TEST_P(LedgerAgainstReference, AccountBalancesAgreeOnEveryAccount)
{
    const ReferenceLedger reference(db());
    for (const QString& code : all_codes(db())) {
        // The first date is the day of the lower-case receipt journal and its euro bank line, so
        // the covering rule decides at the very edge of the range.
        for (const char* date : {"2024-04-04", "2025-12-31"}) {
            for (bool exclude_closing : {false, true}) {
                // EXPECT_DOUBLE_EQ allows four units in the last place, far tighter than the trial
                // balance check, so the reference has to round at the same steps as the engine.
                EXPECT_DOUBLE_EQ(db().get_account_balance(code, date, exclude_closing),
                                 reference.account_balance(code, date, exclude_closing))
                    << code.toStdString() << " " << date << " " << exclude_closing;
            }
        }
    }
}

// Derives the expected profit from the reference trial balance and the chart's categories, then
// checks the total and its three parts. Closings are excluded, since they would clear the very
// accounts being added up.
TEST_P(LedgerAgainstReference, NetIncomeIsTheProfitOfTheTrialBalance)
{
    const ReferenceLedger reference(db());
    for (const auto& [from, to] : {std::make_pair("2024-01-01", "2024-12-31"), std::make_pair("2025-01-01", "2025-12-31")}) {
        const TrialBalance tb = reference.trial_balance(from, to, true);
        // Every profit-and-loss account at its net; 2044 among the expenses wherever it is filed.
        // Codes that differ only in blanks (" 2100" and "2100") are one account of the trial balance.
        double revenue = 0.0, expenses = 0.0, tax = 0.0;
        QSet<QString> counted;
        // Row order decides which category applies when two codes are equal after trimming: the
        // row entered first wins. Inactive accounts are left out.
        for (const Record& r :
             db().query("SELECT code, category FROM chart_of_accounts WHERE is_active = 1 ORDER BY rowid")) {
            const QString code = r.value("code").toString().trimmed();
            const QString category = r.value("category").toString();
            // The trial balance already holds the joint figure under the trimmed code, so a second
            // chart row for it would add the same balance again.
            if (counted.contains(code))
                continue;
            counted.insert(code);
            const double balance = tb.value(code).balance();
            if (code == "2044" || category == "Cost of Sale" || category == "Admin Expenses" ||
                category == "Depreciation(P&L)" || category == "Finance Cost")
                expenses += balance;
            else if (category == "Income")
                revenue -= balance;
            else if (category == "Taxation(P&L)")
                tax += balance;
        }
        const NetIncome got = db().calculate_net_income(from, to);
        EXPECT_NEAR(got.net_income, revenue - expenses - tax, 1e-6) << from;
        EXPECT_NEAR(got.total_revenue, revenue, 1e-6) << from;
        EXPECT_NEAR(got.total_expenses, expenses, 1e-6) << from;
        EXPECT_NEAR(got.taxation, tax, 1e-6) << from;
    }
}

// Every test above runs once for each seed. The u suffix matches the quint32 parameter of the
// fixture.
INSTANTIATE_TEST_SUITE_P(Seeds, LedgerAgainstReference, ::testing::Values(7u, 20261214u));

}  // namespace
