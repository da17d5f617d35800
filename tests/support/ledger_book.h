#pragma once

#include "support/fixtures.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

namespace testing_support {

// A temporary database holding a small book, built line by line so that each test reads as the
// book it sets up. The chart starts with the accounts below only (the default chart is
// cleared), in this stored order:
//   1000 Sales, 1100 Other Income (Income); 1500 Purchases (Cost of Sale);
//   2000 Rent, 2044 Foreign Exchange Gains and Losses (Admin Expenses); 3000 Bank Charges
//   (Finance Cost); 3500 Corporation Tax (Taxation(P&L)); 5001 Interbank Transfers,
//   5010 Current Account, 5020 Savings Account, 5030 Dollar Account (Bank & Cash);
//   5500 Trade Debtors (Current Assets); 6000 Trade Creditors (Current Liabilities);
//   7001 Retained Earnings, 7002 Current Year Profit (Equity and Reserves).
// Every account's trial-balance balance over all dates, rounded to pennies; accounts at zero are
// left out. For comparing books before and after.
QMap<QString, double> rounded_balances(DatabaseService& db);

class LedgerBook {
public:
    struct Line {
        QString account_code;
        double debit = 0.0;
        double credit = 0.0;
        QString description = QString();
    };

    LedgerBook();

    DatabaseService& db() { return temp_.db(); }
    // For pages, which share their database.
    std::shared_ptr<DatabaseService> shared() { return temp_.shared(); }

    void add_account(const QString& code, const QString& name, const QString& category, bool active = true,
                     const QString& type = QString());
    void remove_account(const QString& code);
    // Gives the accounts the types the default chart stores with their categories ("Asset" for
    // Bank & Cash and Current Assets, "Liability", "Equity", "Income", "Expense"); the book
    // starts without types.
    void set_standard_types();
    void set_account_active(const QString& code, bool active);
    qint64 add_bank_account(const QString& name, const QString& coa_code, const QString& currency = "GBP");
    // A transfer as the Interbank Transfer dialog makes it (the date typed dd/mm/yyyy, the rate as
    // typed, empty for none): its journal's id. A refused transfer fails the test.
    qint64 add_transfer(qint64 from, qint64 to, double amount, const QString& date_text,
                        const QString& description = QString(), const QString& rate_text = QString(),
                        double charges = 0.0);
    qint64 add_journal(const QString& date, const QVector<Line>& lines, const QString& reference = QString(),
                       const QString& description = QString(), bool is_year_end = false);
    // `nominal_code` null (an invalid QVariant) stores no nominal code.
    qint64 add_bank_line(qint64 bank_account_id, const QString& date, double amount, const QVariant& nominal_code,
                         const QVariant& description = QVariant());
    // Adds the currency when it is not known yet.
    void add_rate(const QString& currency, const QString& date, double rate,
                  const QString& created_at = QString());
    void set_home_currency(const QString& code);
    qint64 count(const QString& table);
    // Closes the book and opens it again as the program opens a file.
    void reopen() { temp_.reopen(); }

    // Accounts of the standard chart above.
    static QString sales() { return QStringLiteral("1000"); }
    static QString other_income() { return QStringLiteral("1100"); }
    static QString purchases() { return QStringLiteral("1500"); }
    static QString rent() { return QStringLiteral("2000"); }
    static QString fx() { return QStringLiteral("2044"); }
    static QString bank_charges() { return QStringLiteral("3000"); }
    static QString corporation_tax() { return QStringLiteral("3500"); }
    static QString transfers() { return QStringLiteral("5001"); }
    static QString current_account() { return QStringLiteral("5010"); }
    static QString savings_account() { return QStringLiteral("5020"); }
    static QString dollar_account() { return QStringLiteral("5030"); }
    static QString debtors() { return QStringLiteral("5500"); }
    static QString creditors() { return QStringLiteral("6000"); }
    static QString retained_earnings() { return QStringLiteral("7001"); }
    static QString income_summary() { return QStringLiteral("7002"); }

private:
    TempDatabase temp_;
};

}  // namespace testing_support
