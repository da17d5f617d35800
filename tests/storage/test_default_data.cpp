/*
 * Checks the seed rows of a new database, above all its chart of accounts, and the rules that tie
 * an account's code to its category and type. The fixture gives each test its own temporary
 * database; a test reads the seeded chart as it stands, or empties it and loads a small CSV
 * written for the occasion. Rows travel as a vector in stored order, because the lookups by name
 * depend on which matching account comes first. The last tests change tables and then call the
 * seeding or category step again, so their changes must come before that call.
 */
#include "support/fixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::TempDatabase;

namespace {

struct Account {
    QString code;
    QString name;
    QString type;
    QString category;
    int is_system = 0;
};

// The chart in stored order, which is the order later lookups by name walk it in.
QVector<Account> chart(DatabaseService& db)
{
    QVector<Account> accounts;
    // A NULL column becomes an empty string in these fields, so a test that must tell NULL from
    // empty has to query the row itself.
    for (const Record& row : db.query(QStringLiteral("SELECT * FROM chart_of_accounts ORDER BY rowid")))
        accounts.append({row.value("code").toString(), row.value("name").toString(), row.value("type").toString(),
                         row.value("category").toString(), row.value("is_system").toInt()});
    return accounts;
}

// The code of the first account whose name contains one of the words, letter case ignored.
QString first_named(const QVector<Account>& accounts, const QStringList& words)
{
    // Accounts are the outer loop, so stored order decides and not the order of the words: an
    // early account matching the second word beats a later one matching the first.
    for (const Account& account : accounts) {
        for (const QString& word : words) {
            if (account.name.contains(word, Qt::CaseInsensitive))
                return account.code;
        }
    }
    return QString();
}

class DefaultDataTest : public ::testing::Test {
protected:
    DatabaseService& db() { return temp.db(); }

    // Writes a chart file into the test's folder and loads it into an emptied chart.
    QVector<Account> load_chart_file(const QByteArray& content)
    {
        const QString path = temp.folder() + QStringLiteral("/chart.csv");
        QFile file(path);
        // An ASSERT cannot stand here, since it returns without a value and this method returns
        // the chart.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out the buffered bytes, so the loader, which is given only the path,
        // finds the whole content.
        file.close();
        // With the seeded accounts gone, the returned chart holds the file's rows alone, and no
        // seeded code can stand in the way of one in the file.
        db().execute(QStringLiteral("DELETE FROM chart_of_accounts"));
        db()._load_default_chart_of_accounts_from_csv(path);
        return chart(db());
    }

    TempDatabase temp;
};

TEST_F(DefaultDataTest, TheDefaultChartHoldsTheReservedAccounts)
{
    const QVector<Account> accounts = chart(db());
    ASSERT_GE(accounts.size(), 10);
    // The hash serves lookup by code but loses the stored order, so the name lookups further down
    // go back to the vector.
    QHash<QString, Account> by_code;
    for (const Account& account : accounts)
        by_code.insert(account.code, account);

    struct Reserved {
        const char* code;
        const char* name;  // exact name, or nullptr when any name will do
        const char* category;
    };
    const Reserved reserved[] = {
        {"2044", nullptr, "Admin Expenses"},
        {"2045", nullptr, "Admin Expenses"},
        {"5000", nullptr, "Bank & Cash"},
        {"5001", "Interbank Transfers", "Bank & Cash"},
        {"5490", "Bank and Cash (Control a/c)", "Bank & Cash"},
        {"5500", "Trade Debtors", "Current Assets"},
        {"6000", "Trade Creditors", "Current Liabilities"},
        {"7001", "Retained Earnings", "Equity and Reserves"},
        {"7002", nullptr, "Equity and Reserves"},
    };
    for (const Reserved& r : reserved) {
        SCOPED_TRACE(r.code);
        // This ends the test at a missing code; otherwise value() would hand back a blank account
        // and the checks below would fail with misleading messages.
        ASSERT_TRUE(by_code.contains(QString::fromUtf8(r.code)));
        const Account& account = by_code.value(QString::fromUtf8(r.code));
        if (r.name) {
            EXPECT_EQ(account.name, QString::fromUtf8(r.name));
        }
        EXPECT_EQ(account.category, QString::fromUtf8(r.category));
        EXPECT_EQ(account.is_system, 1);
    }

    // Postings find these accounts by name, taking the first match in stored order.
    EXPECT_EQ(first_named(accounts, {"Trade Debtors", "Accounts Receivable"}), QStringLiteral("5500"));
    EXPECT_EQ(first_named(accounts, {"Trade Creditors", "Accounts Payable"}), QStringLiteral("6000"));
    // The table above accepts any name for 2044, but this lookup also needs the name to contain
    // one of these words and no earlier account to do so.
    EXPECT_EQ(first_named(accounts, {"FX", "Foreign Exchange"}), QStringLiteral("2044"));
    EXPECT_EQ(first_named(accounts, {"Retained Earnings"}), QStringLiteral("7001"));
}

TEST_F(DefaultDataTest, TheDefaultChartFollowsTheCodeRangesAndCoversEveryCategory)
{
    QSet<QString> categories_used;
    for (const Account& account : chart(db())) {
        SCOPED_TRACE(account.code.toStdString());
        EXPECT_EQ(account.category, db().get_category_from_code(account.code));
        // The two sources differ on purpose for two categories: this call gives Revenue for Income
        // and Expense for Cost of Sale, while the seeded accounts carry Income and COS. For the
        // other categories both must agree.
        const QString range_type = DatabaseService::get_type_from_category(account.category);
        // The file's own words for income and cost of sale stand beside the category rule's.
        if (account.category == QLatin1String("Income")) {
            EXPECT_EQ(account.type, QStringLiteral("Income"));
        } else if (account.category == QLatin1String("Cost of Sale")) {
            EXPECT_EQ(account.type, QStringLiteral("COS"));
        } else {
            EXPECT_EQ(account.type, range_type);
        }
        categories_used.insert(account.category);
    }
    // The set folds repeats, so taking out the last account of a category fails here even if the
    // remaining accounts are all consistent.
    EXPECT_EQ(categories_used.size(), 13);
}

TEST_F(DefaultDataTest, OnlyTheRealControlAccountsHaveControlAccountNames)
{
    // The manual-journal rule that refuses postings to control accounts, applied to names.
    const QRegularExpression control_name(
        QStringLiteral("TRADE\\s+(RECEIVABLES|PAYABLES|DEBTORS|CREDITORS)|(SALES|PURCHASE)\\s+LEDGER|CONTROL"),
        QRegularExpression::CaseInsensitiveOption);
    // The pattern is not anchored, so a new default account with "control" anywhere in its name,
    // such as "Pest Control", would be caught too and break the list. The codes are gathered in
    // stored order, which the expected list therefore fixes as well.
    QStringList caught;
    for (const Account& account : chart(db())) {
        if (control_name.match(account.name).hasMatch() || account.type.contains(QLatin1String("CONTROL"), Qt::CaseInsensitive))
            caught << account.code;
    }
    EXPECT_EQ(caught, (QStringList{"5000", "5490", "5500", "6000"}));
}

TEST_F(DefaultDataTest, CategoryOfACodeFollowsTheActiveRanges)
{
    struct Case {
        const char* code;
        const char* category;  // nullptr for none
    };
    // Pairs of neighbouring codes pin the range ends: 1499 is still Income and 1500 already Cost
    // of Sale, while 7499 has a category and 7500 has none.
    const Case cases[] = {
        {"5001", "Bank & Cash"}, {"1000", "Income"}, {"1499", "Income"}, {"1500", "Cost of Sale"},
        {"7499", "Equity and Reserves"}, {"7500", nullptr}, {"999", nullptr}, {"abc", nullptr},
        {"", nullptr}, {"12.5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString category = db().get_category_from_code(QString::fromUtf8(c.code));
        if (c.category) {
            EXPECT_EQ(category, QString::fromUtf8(c.category));
        } else {
            // QString treats null and empty as equal when compared, so only isNull() shows that no
            // category was found.
            EXPECT_TRUE(category.isNull());
        }
    }
    // The loop has already looked up Income codes through this same database, so an answer
    // remembered from before the update would fail the next check.
    db().execute(QStringLiteral("UPDATE coa_categories SET is_active = 0 WHERE name = 'Income'"));
    EXPECT_TRUE(db().get_category_from_code(QStringLiteral("1200")).isNull());
}

TEST_F(DefaultDataTest, TypeOfACategory)
{
    // The lower-case "income" has no type, which shows that category names are matched with their
    // letter case.
    const QPair<const char*, const char*> cases[] = {
        {"Income", "Revenue"},          {"Cost of Sale", "Expense"},       {"Taxation(P&L)", "Expense"},
        {"Accumulated Depreciation(BS)", "Asset"}, {"Bank & Cash", "Asset"}, {"Long Term Liabilities", "Liability"},
        {"Equity and Reserves", "Equity"}, {"income", nullptr},          {"Sundry", nullptr},
    };
    for (const auto& c : cases) {
        const QString type = DatabaseService::get_type_from_category(QString::fromUtf8(c.first));
        if (c.second) {
            EXPECT_EQ(type, QString::fromUtf8(c.second)) << c.first;
        } else {
            EXPECT_TRUE(type.isNull()) << c.first;
        }
    }
}

TEST_F(DefaultDataTest, TheChartFileIsReadRowByRow)
{
    // The capture must exist before the load, whose message is checked at the end.
    ConsoleCapture console;
    const QVector<Account> accounts = load_chart_file(
        "Account Code,Account Name,Type,Notes\n"
        "1000,Sales,Income,ignored\n"
        " 1200 , Fees ,income\n"          // letter case differs from the key: the code's range decides
        "1500,Purchases,COS\n"
        ",No Code,Expense\n"
        "2000,,Expense\n"
        "1500,Second Purchases,COS\n"     // a repeated code keeps the first
        "2100,\"Travel, Local\",Expense\n"
        "9000,Outside Every Range,Sundry\n"
        "4000,Vans,Fixed_Asset\n");
    // Of the nine data rows six remain: the ones lacking a code or a name and the second 1500 are
    // dropped. " 1200 , Fees ,income" loses its outer spaces, gets Income from its code and then
    // Revenue from that category, while Fixed_Asset on 4000 becomes type Asset in Fixed Assets.
    QStringList loaded;
    for (const Account& account : accounts)
        loaded << QStringList{account.code, account.name, account.type, account.category}.join(QLatin1Char('|'));
    EXPECT_EQ(loaded, (QStringList{"1000|Sales|Income|Income", "1200|Fees|Revenue|Income", "1500|Purchases|COS|Cost of Sale",
                                   "2100|Travel, Local|Expense|Admin Expenses", "9000|Outside Every Range||",
                                   "4000|Vans|Asset|Fixed Assets"}));
    // The joined text above shows NULL and empty alike, so the row outside every range is read
    // again to see that both columns are really NULL.
    const Records outside = db().query(QStringLiteral("SELECT type, category FROM chart_of_accounts WHERE code = '9000'"));
    EXPECT_TRUE(outside.first().value("type").isNull());
    EXPECT_TRUE(outside.first().value("category").isNull());
    EXPECT_EQ(console.lines(),
              QStringList{QStringLiteral("Loaded default chart of accounts from ") + temp.folder() + QStringLiteral("/chart.csv")});
}

TEST_F(DefaultDataTest, AFileWithAByteOrderMarkAndWindowsLineEndsLoads)
{
    // The literal is split after the mark because a hex escape swallows every hex digit that
    // follows, and the "Acc" of "Account" would be taken as three more.
    const QVector<Account> accounts =
        load_chart_file("\xEF\xBB\xBF" "Account Code,Account Name,Type\r\n1000,Sales,Income\r\n6000,Trade Creditors,Current_Liability\r\n");
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[1].category, QStringLiteral("Current Liabilities"));
}

TEST_F(DefaultDataTest, AMissingChartFileIsReportedAndLeavesTheChartEmpty)
{
    db().execute(QStringLiteral("DELETE FROM chart_of_accounts"));
    ConsoleCapture console;
    db()._load_default_chart_of_accounts_from_csv(temp.folder() + QStringLiteral("/missing.csv"));
    // The message names a fixed Assets path and not the path passed in, so the expected text does
    // not contain the temporary folder.
    EXPECT_EQ(console.lines(),
              QStringList{QStringLiteral("Assets/Import_CoA_bookkeepig.csv not found. Add CoA to Assets folder for new DBs.")});
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM chart_of_accounts")).isEmpty());
}

TEST_F(DefaultDataTest, SeedingFillsOnlyEmptyTables)
{
    // Each table is left in a different state: currencies with one foreign row, company settings
    // empty, and the chart cut down to a single account.
    db().execute(QStringLiteral("DELETE FROM currencies"));
    db().execute(QStringLiteral("INSERT INTO currencies (code, name, country) VALUES ('JPY', 'Yen', 'Japan')"));
    db().execute(QStringLiteral("DELETE FROM company_settings"));
    db().execute(QStringLiteral("DELETE FROM chart_of_accounts WHERE code <> '1000'"));
    db()._init_default_data();

    QStringList codes;
    for (const Record& row : db().query(QStringLiteral("SELECT code FROM currencies")))
        codes << row.value("code").toString();
    // One row is enough to count as filled. Seeding looks at the table as a whole and does not add
    // the default rows that are absent, and the chart stays at one account for the same reason.
    EXPECT_EQ(codes, QStringList{"JPY"});
    EXPECT_EQ(db().get_company_settings()->value("business_name").toString(), QStringLiteral("My Company"));
    EXPECT_EQ(chart(db()).size(), 1);
}

TEST_F(DefaultDataTest, AccountsWithoutACategoryGetTheirRangesCategoryAndType)
{
    // The three rows cover a type to be replaced, a type to be filled in, and a code in no range.
    // For 1210 the category becomes Income and "Other" gives way to Revenue; 8000 finds no
    // category, so "Kept" must survive.
    db().execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category) VALUES "
                                "('1210', 'Grants', 'Other', NULL), ('5010', 'Till', NULL, NULL), "
                                "('8000', 'Odd', 'Kept', NULL)"));
    db()._update_account_categories();
    const Records rows =
        db().query(QStringLiteral("SELECT code, type, category FROM chart_of_accounts WHERE code IN ('1210', '5010', '8000') ORDER BY code"));
    // The checks below index the rows by position, which holds because of the ORDER BY and this
    // count.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("category").toString(), QStringLiteral("Income"));
    EXPECT_EQ(rows[0].value("type").toString(), QStringLiteral("Revenue"));
    EXPECT_EQ(rows[1].value("category").toString(), QStringLiteral("Bank & Cash"));
    EXPECT_EQ(rows[1].value("type").toString(), QStringLiteral("Asset"));
    EXPECT_TRUE(rows[2].value("category").isNull());
    EXPECT_EQ(rows[2].value("type").toString(), QStringLiteral("Kept"));
}

}  // namespace
