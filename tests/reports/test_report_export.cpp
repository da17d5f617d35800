// The report on screen as a table (each report's rows and columns, cleaned figures, the search),
// its CSV and PDF files, and the balance-sheet indicator with its difference analysis on the page.
#include "services/reports/balance_sheet_report.h"
#include "services/reports/general_ledger_report.h"
#include "services/reports/profit_loss_report.h"
#include "services/reports/report_export.h"
#include "services/reports/trial_balance_report.h"
#include "windows/reports/balance_sheet_analysis_dialog.h"
#include "windows/reports/reports_page.h"
#include "support/reports_page_driver.h"

#include "support/modal_dialogs.h"
#include "support/pdf_tools.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"

#include "core/app_clock.h"
#include "storage/database.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;
using reports::ReportTab;

namespace {

// The page tests put these same two dates into the page's date edits, so figures worked out for a
// directly built report hold for the page as well.
const QString kFrom = QStringLiteral("2025-01-01");
const QString kTo = QStringLiteral("2025-12-31");

// Turns each row into one string so that a whole table compares in a single expectation. An empty
// cell keeps its separators, as in "1000 - Sales |  | 3500.00", so a figure in the wrong column
// shows up as a difference.
QStringList joined_rows(const reports::ExportTable& table)
{
    QStringList rows;
    for (const QStringList& row : table.rows)
        rows << row.join(" | ");
    return rows;
}

// A small book over two years, on which the expected figures of the tests rest. In 2024 there are
// takings of 1000 and rent of 300, a profit of 700; in 2025 sales of 2500 and tax of 100, a profit
// of 2400. Both the rent and the tax are owed to creditors, which makes 400 at the end of 2025.
// Changing an amount here changes the expected rows in nearly all the tests below.
class ReportExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        book.set_standard_types();
        bank = book.add_bank_account("Current", PurchaseBook::current_account());
        // A bank line carries one signed amount: 1000 debits the bank account and credits sales.
        book.add_bank_line(bank, "2024-03-01", 1000, PurchaseBook::sales(), "Takings");
        book.add_journal("2024-04-01", {{PurchaseBook::rent(), 300, 0}, {PurchaseBook::creditors(), 0, 300}});
        // Both descriptions hold a comma, but only the first holds a digit. The general ledger
        // test needs that contrast, because cleaning takes the comma out of the first and leaves
        // the second alone.
        book.add_journal("2025-02-01", {{PurchaseBook::debtors(), 2500, 0, "Invoice 12, March"},
                                        {PurchaseBook::sales(), 0, 2500, "Sales, spring"}});
        book.add_journal("2025-03-01", {{PurchaseBook::corporation_tax(), 100, 0}, {PurchaseBook::creditors(), 0, 100}});
    }
    PurchaseBook book;
    // Row id of the bank account made in SetUp; later tests post their receipts to it.
    qint64 bank = 0;
};

// Cleaning has to tell figures from names by the text of the cell alone. A cell without a digit
// comes back as it was, a cell with digits loses its commas, and the currency symbol goes only
// where it belongs to a figure.
TEST(ReportExportCleaning, FiguresLoseSignsAndSeparatorsNamesKeepTheirLetters)
{
    struct Case {
        QString text;
        QString symbol;
        QString cleaned;
    };
    // The letter symbols are the hard cases: "R" is taken off "R1,200.00" but must not eat the
    // first letter of "Rent 2024", and "CHF" leaves "CHF-2,000.50" but stays in "CHF Account 1". A
    // lone "-" is kept, since it has no digits and is not a negative figure.
    const Case cases[] = {
        {"-£1,234.56", "£", "-1234.56"},
        {"1000 - Sales, UK", "£", "1000 - Sales UK"},
        {"Brought Forward", "£", "Brought Forward"},
        {"Sales, spring", "£", "Sales, spring"},
        {"-", "£", "-"},
        {" $12.00 ", "$", "12.00"},
        {"CHF-2,000.50", "CHF", "-2000.50"},
        {"CHF Account 1", "CHF", "CHF Account 1"},
        {"R1,200.00", "R", "1200.00"},
        {"Rent 2024", "R", "Rent 2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::clean_export_cell(c.text, c.symbol), c.cleaned) << c.text.toStdString();
}

TEST_F(ReportExportTest, TheTrialBalanceWritesAccountsAndItsMarkedTotalUnderTheSearch)
{
    // The first false turns the period-only reading off, so balances run from the start of the
    // book. That is why the rent of April 2024 appears in a report for 2025.
    reports::ReportTree tree = reports::build_trial_balance(book.db(), kFrom, kTo, false, false).tree;

    // Every category starts collapsed; its accounts are written all the same.
    const auto full = reports::export_table(tree, ReportTab::TrialBalance, "£");
    // An assertion and not an expectation, because the lines below dereference the optional.
    ASSERT_TRUE(full);
    EXPECT_EQ(full->headers, QStringList({"Account", "Debit", "Credit"}));
    // Accounts follow the text order of their categories, not their codes, so 2000 comes before
    // 1000. Category rows are left out. The debits are 300 + 1000 + 2500 + 100 = 3900 and the
    // credits 400 + 3500 = 3900. The tick mark of the total on screen is written as the word
    // "(Balanced)".
    EXPECT_EQ(joined_rows(*full), QStringList({"2000 - Rent | 300.00 | ", "5010 - Current Account | 1000.00 | ",
                                               "5500 - Trade Debtors | 2500.00 | ", "6000 - Trade Creditors |  | 400.00",
                                               "1000 - Sales |  | 3500.00", "3500 - Corporation Tax | 100.00 | ",
                                               "TOTAL (Balanced) (Dr = Cr) | 3900.00 | 3900.00"}));

    // The search hides rows in the tree itself and the export skips hidden rows. The total does
    // not contain "sales", so it is hidden too and the searched table has no total.
    reports::filter_rows(tree, "sales");
    const auto searched = reports::export_table(tree, ReportTab::TrialBalance, "£");
    ASSERT_TRUE(searched);
    EXPECT_EQ(joined_rows(*searched), QStringList({"1000 - Sales |  | 3500.00"}));

    // A new search replaces the last one and does not narrow it further. With nothing visible the
    // export gives an empty optional, not a table of headers alone.
    reports::filter_rows(tree, "nothing like it");
    EXPECT_FALSE(reports::export_table(tree, ReportTab::TrialBalance, "£"));
}

TEST_F(ReportExportTest, TheGeneralLedgerWritesEveryRowAndCleansDescriptionsWithDigits)
{
    reports::ReportTree tree = reports::build_general_ledger(book.db(), kFrom, kTo, false).tree;
    const auto table = reports::export_table(tree, ReportTab::GeneralLedger, "£");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->headers, QStringList({"Date", "Reference", "Description", "Debit", "Credit", "Balance"}));
    const QStringList rows = joined_rows(*table);
    // The comma after 12 is gone because the description holds digits. Trade Debtors had nothing
    // before 2025, so its running balance starts from zero and reaches 2500.
    EXPECT_TRUE(rows.contains("01/02/2025 |  | Invoice 12 March | 2500.00 |  | 2500.00")) << rows.join('\n').toStdString();
    // No digit, so the comma stays. Balances are debit less credit: the 1000 brought forward and
    // this 2500, both credits, give -3500.
    EXPECT_TRUE(rows.contains("01/02/2025 |  | Sales, spring |  | 2500.00 | -3500.00"));
    // The takings of 2024 become one opening row dated on the first day of the period. Its empty
    // side is written as 0.00, where an ordinary row leaves the cell blank.
    EXPECT_TRUE(rows.contains("01/01/2025 | B/F | Brought Forward | 0.00 | 1000.00 | -1000.00"));
    // The grand total holds the movements of the period without the balances brought forward: 2500
    // + 100 on each side.
    EXPECT_EQ(rows.last(), " |  | GRAND TOTAL | 2600.00 | 2600.00 | 0.00");
}

TEST_F(ReportExportTest, TheProfitAndLossWritesAccountsAndTheThreeSummaryRows)
{
    const reports::ReportTree tree = reports::build_profit_loss(book.db(), kFrom, kTo, false);
    const auto table = reports::export_table(tree, ReportTab::ProfitLoss, "£");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->headers, QStringList({"", "Account", "Debit", "Credit"}));
    // Only 2025 counts here: 2500 before tax, less 100, gives 2400 after it. A profit stands in
    // the credit column. The tree also has a "Total Expenses" row, which is not among the exported
    // ones.
    EXPECT_EQ(joined_rows(*table), QStringList({" | 1000 - Sales |  | 2500.00", " | 3500 - Corporation Tax | 100.00 | ",
                                                " | Profit / (Loss) Before Tax |  | 2500.00",
                                                " | Taxation(P&L) | 100.00 | ",
                                                " | Profit / (Loss) After Tax |  | 2400.00"}));
}

TEST_F(ReportExportTest, TheBalanceSheetEndsWithItsTotalRow)
{
    const reports::ReportTree tree = reports::build_balance_sheet(book.db(), kFrom, kTo, false, false).tree;
    const auto table = reports::export_table(tree, ReportTab::BalanceSheet, "£");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->headers, QStringList({"", "Account", "Debit", "Credit"}));
    // The 700 of retained earnings is the profit of 2024, 1000 less 300, and the 2400 is that of
    // 2025, 2500 less 100. The two sides then agree: 1000 + 2500 = 3500 and 400 + 700 + 2400 =
    // 3500.
    EXPECT_EQ(joined_rows(*table), QStringList({" | 5010 - Current Account | 1000.00 | ",
                                                " | 5500 - Trade Debtors | 2500.00 | ",
                                                " | 6000 - Trade Creditors |  | 400.00",
                                                " | 7001 - Retained Earnings |  | 700.00",
                                                " | 7002 - Current Year Profit / (Loss) |  | 2400.00",
                                                " | Total | 3500.00 | 3500.00"}));

    // Sections and categories alone are no data.
    PurchaseBook empty;
    const reports::ReportTree nothing = reports::build_balance_sheet(empty.db(), kFrom, kTo, false, false).tree;
    EXPECT_FALSE(reports::export_table(nothing, ReportTab::BalanceSheet, "£"));
}

// ---- the page ---------------------------------------------------------------------------------

// Records the analysis instead of opening it.
using AnalysisDriver = testing_support::BalanceSheetAnalysisDialogDriver;

// Pressing the indicator would otherwise open a modal dialog and hold the test until somebody
// closed it. The override keeps the arguments, so a test can check both whether the analysis was
// asked for and with which figures.
class RecordingReportsPage : public ReportsPage {
public:
    using ReportsPage::ReportsPage;
    void show_balance_sheet_difference_details(double difference, double result, const QString& from,
                                               const QString& to, double assets, double liabilities, double equity,
                                               double net_assets) override
    {
        // QString::number writes up to six significant digits and no trailing zeros, so 3550.0 is
        // kept as "3550". The order is that of the parameters.
        analyses << QStringList{QString::number(difference), QString::number(result), from, to,
                                QString::number(assets),     QString::number(liabilities),
                                QString::number(equity),     QString::number(net_assets)}
                        .join(" ");
    }
    QStringList analyses;
};

class ReportsPageExportTest : public ReportExportTest {
protected:
    void SetUp() override
    {
        // GoogleTest runs only the most derived SetUp, so the base must be called by hand. It
        // comes first because the page is built over the finished book.
        ReportExportTest::SetUp();
        // The clock is fixed before the page is created, so that nothing the page takes from
        // today's date changes with the day the tests run.
        app_clock::set_now_function([] { return QDateTime(QDate(2025, 6, 15), QTime(9, 0)); });
        book.db().execute("UPDATE company_settings SET business_name = 'Quillon Trading'");
        page = std::make_unique<RecordingReportsPage>(book.shared(), nullptr);
        page_ui().from_date()->setDate(QDate(2025, 1, 1));
        page_ui().to_date()->setDate(QDate(2025, 12, 31));
    }
    void TearDown() override
    {
        // The page is destroyed while the fixed clock is still in place and the book still exists.
        // The empty function then takes the fixed time away, which would otherwise reach the tests
        // that follow in the same process.
        page.reset();
        app_clock::set_now_function({});
    }
    // Index 0 is the general ledger, 1 the trial balance, 2 the profit and loss and 3 the balance
    // sheet. The refresh comes after the switch so that the tab now shown is built from the
    // present state of the book.
    void show_tab(int index)
    {
        page_ui().tabs()->setCurrentIndex(index);
        page->refresh_all();
    }
    std::unique_ptr<RecordingReportsPage> page;
    // Makes a new driver on each call and dereferences the page, so it may be used only between
    // SetUp and TearDown.
    testing_support::ReportsPageDriver page_ui() const { return testing_support::ReportsPageDriver(*page); }
    QTemporaryDir dir;
};

TEST_F(ReportsPageExportTest, TheCsvBeginsWithThreeHeadingRowsAndReadsBack)
{
    show_tab(1);
    const QString path = dir.filePath("tb.csv");
    ScriptedUserInteraction ui;
    // The path has to be scripted before the click, because the export asks for it while the click
    // is being handled.
    ui.choose_save_path(path);
    QTest::mouseClick(page_ui().export_csv_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, "Success")) << ui.transcript().toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The byte order mark is taken out and both kinds of line ending are accepted, so the
    // comparison below sees the text alone.
    const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QRegExp("\r?\n"));
    // "Period:" stands twice because the value already begins with that word. An empty line parts
    // the three heading rows from the column titles, which makes the titles the fifth line.
    EXPECT_EQ(lines.mid(0, 5), QStringList({"Report:,Trial Balance", "Company:,Quillon Trading",
                                            "Period:,Period: 01/01/2025 to 31/12/2025", "", "Account,Debit,Credit"}));
    EXPECT_TRUE(lines.contains("TOTAL (Balanced) (Dr = Cr),3900.00,3900.00")) << lines.join('\n').toStdString();
}

TEST_F(ReportsPageExportTest, ThePdfShowsTitleAndPeriodTheBalanceSheetAsAtItsDateAndNoBlankColumn)
{
    const struct {
        int tab;
        const char* title;
        const char* row;
    } cases[] = {
        {2, "Profit & Loss - Quillon Trading Period: 01/01/2025 to 31/12/2025", "1000 - Sales"},
        {3, "Balance Sheet - Quillon Trading As at 31/12/2025", "7002 - Current Year"},
    };
    for (const auto& c : cases) {
        show_tab(c.tab);
        // Each tab gets its own file name, since the balance sheet's file is read again after the
        // loop.
        const QString path = dir.filePath(QStringLiteral("report%1.pdf").arg(c.tab));
        ScriptedUserInteraction ui;
        ui.choose_save_path(path);
        QTest::mouseClick(page_ui().export_pdf_btn(), Qt::LeftButton);
        ASSERT_TRUE(ui.saw(Kind::Information, "Success")) << ui.transcript().toStdString();
        // The layout text keeps the columns where they stand on the page and serves the margin
        // check. The simplified copy turns runs of spaces and line breaks into single spaces, so a
        // title can be found even if it spans lines.
        const QString layout = testing_support::pdf_text(path);
        const QString text = layout.simplified();
        EXPECT_TRUE(text.contains(c.title)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.row)) << text.toStdString();
        // The tick-box column has no title and no value: the account names stand at the margin,
        // where the "Generated:" line begins.
        const QStringList lines = layout.split('\n');
        const auto line_with = [&](const QString& word) {
            for (const QString& line : lines)
                if (line.contains(word))
                    return line;
            return QString();
        };
        const int margin = line_with("Generated:").indexOf("Generated:");
        // Up to two characters of play are allowed. A blank tick-box column printed before the
        // account names would push them further to the right than that.
        EXPECT_LE(line_with("Account").indexOf("Account") - margin, 2) << layout.toStdString();
    }
    EXPECT_TRUE(testing_support::pdf_text(dir.filePath("report3.pdf")).simplified().contains("Total 3500.00 3500.00"));
    // A balance sheet shows the state on one day, so its heading says "As at" and the word
    // "Period:" must not appear.
    EXPECT_FALSE(testing_support::pdf_text(dir.filePath("report3.pdf")).contains("Period:"));
}

TEST_F(ReportsPageExportTest, NothingToExportWarns)
{
    // The general ledger has not been built: its tree is empty.
    page_ui().tabs()->blockSignals(true);
    // With its signals blocked, the tab widget changes page without announcing it, so nothing that
    // listens for the change gets to build the ledger.
    page_ui().tabs()->setCurrentIndex(0);
    page_ui().tabs()->blockSignals(false);
    ScriptedUserInteraction ui;
    // No save path is scripted: each of the three calls has to stop at its warning before it asks
    // for a file or a printer.
    page->export_csv();
    page->export_pdf();
    page->print_data();
    const auto warnings = ui.calls_of(Kind::Warning);
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings[0].title + ": " + warnings[0].text, "Export: No data to export.");
    EXPECT_EQ(warnings[1].title + ": " + warnings[1].text, "Export: No data to export.");
    EXPECT_EQ(warnings[2].title + ": " + warnings[2].text, "Print: No data to print.");
}

TEST_F(ReportsPageExportTest, APressOnTheRedIndicatorOpensTheAnalysisUntilABalancedRebuild)
{
    show_tab(3);
    // The book still balances at this point, so the press must not ask for an analysis.
    QTest::mousePress(page_ui().balance_indicator("bs"), Qt::LeftButton);
    EXPECT_TRUE(page->analyses.isEmpty());

    // The journal balances in itself but posts 50 straight to retained earnings, which the sheet's
    // equity does not take up. Assets rise to 3550 while equity stays at 700 + 2400 = 3100, and
    // net assets are 3550 - 400 = 3150, so the sheet is out by 50.
    const qint64 journal =
        book.add_journal("2025-03-01", {{PurchaseBook::debtors(), 50, 0}, {PurchaseBook::retained_earnings(), 0, 50}});
    page->refresh_all();
    EXPECT_TRUE(page_ui().balance_indicator("bs")->text().startsWith("✗ Out of Balance: £50.00 | Net Assets: £3,150.00"));
    EXPECT_EQ(page_ui().balance_indicator("bs")->cursor().shape(), Qt::PointingHandCursor);
    QTest::mousePress(page_ui().balance_indicator("bs"), Qt::LeftButton);
    // In order: the difference, the year's result, the two dates, assets, liabilities, equity and
    // net assets.
    EXPECT_EQ(page->analyses, QStringList({"50 2400 2025-01-01 2025-12-31 3550 400 3100 3150"}));

    // Taking the journal's lines away is enough to undo its effect on the figures; the journal's
    // own row is not touched.
    book.db().execute("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?", {journal});
    page->refresh_all();
    QTest::mousePress(page_ui().balance_indicator("bs"), Qt::LeftButton);
    // Still the one analysis from before: the balanced rebuild has to drop the difference that the
    // earlier press used.
    EXPECT_EQ(page->analyses.size(), 1);
}

// Forwards to the scripted answers and notes whether a modal dialog was up at each message.
class ModalWatch final : public UserInteraction {
public:
    // The scope puts this object in place as the one that receives the questions and messages. It
    // must therefore be created after the scripted interaction, which it wraps, or the calls would
    // not pass through it.
    explicit ModalWatch(UserInteraction& inner) : inner_(inner), scope_(*this) {}
    QString ask_save_path(QObject* p, const QString& t, const QString& s, const QString& f) override
    {
        return inner_.ask_save_path(p, t, s, f);
    }
    QString ask_open_path(QObject* p, const QString& t, const QString& s, const QString& f) override
    {
        return inner_.ask_open_path(p, t, s, f);
    }
    QString ask_folder_path(QObject* p, const QString& t, const QString& s) override
    {
        return inner_.ask_folder_path(p, t, s);
    }
    void show_message(QObject* p, MessageKind k, const QString& t, const QString& text) override
    {
        // Noted before forwarding, so that it shows the state at the moment the message was asked
        // for.
        modal_at_message << (QApplication::activeModalWidget() != nullptr);
        inner_.show_message(p, k, t, text);
    }
    Answer ask_question(QObject* p, const QString& t, const QString& text, Answer d) override
    {
        modal_at_message << (QApplication::activeModalWidget() != nullptr);
        return inner_.ask_question(p, t, text, d);
    }
    Answer ask_warning_question(QObject* p, const QString& t, const QString& text, Answer d) override
    {
        // Forwarded without a note; the list records plain messages and plain questions.
        return inner_.ask_warning_question(p, t, text, d);
    }
    int ask_choice(QObject* p, const ChoiceMessage& m) override { return inner_.ask_choice(p, m); }
    QString ask_color(QObject* p, const QString& t, const QString& initial) override
    {
        return inner_.ask_color(p, t, initial);
    }
    std::optional<QString> ask_text(QObject* p, const QString& t, const QString& label, const QString& initial) override
    {
        return inner_.ask_text(p, t, label, initial);
    }

    // One entry for each call of show_message or ask_question, in the order of the calls; true
    // means a modal dialog was still open.
    QVector<bool> modal_at_message;

private:
    // Not owned: the wrapped interaction has to outlive this object.
    UserInteraction& inner_;
    // Declared last, so it is destroyed first and the interaction is withdrawn while the other
    // members still exist.
    UserInteractionScope scope_;
};

TEST_F(ReportsPageExportTest, TheAnalysisOffersRepairsThatRunOnceItHasClosed)
{
    // A plain ReportsPage, because this test needs the real dialog that the recording page leaves
    // out.
    ReportsPage real(book.shared(), nullptr);
    testing_support::ReportsPageDriver(real).from_date()->setDate(QDate(2025, 1, 1));
    testing_support::ReportsPageDriver(real).to_date()->setDate(QDate(2025, 12, 31));

    // Balanced within a penny: only OK.
    {
        // The driver is set up before the call, since the call does not return until the dialog is
        // closed. The function given here runs while the dialog is open and must end by closing
        // it.
        testing_support::ModalDialogDriver<BalanceSheetAnalysisDialog> driver([](BalanceSheetAnalysisDialog& dialog) {
            const AnalysisDriver shown(dialog);
            EXPECT_EQ(shown.fix_missing_button(), nullptr);
            EXPECT_EQ(shown.fix_orphan_button(), nullptr);
            EXPECT_EQ(shown.text_box()->font().styleHint(), QFont::TypeWriter);
            EXPECT_TRUE(shown.text_box()->toPlainText().contains("EXACT BALANCE SHEET CALCULATION"));
            shown.ok_button()->click();
        });
        // A difference of 25 is passed in, yet that alone brings up no repair button: the book
        // balances here and has neither a receipt without its journal nor an orphan transfer.
        real.show_balance_sheet_difference_details(25, 2400, kFrom, kTo, 3525, 400, 3100, 3125);
        EXPECT_TRUE(driver.ran());
    }

    // Out by 50, with a receipt without its journal and a transfer journal whose bank lines are
    // gone: both repairs.
    book.add_journal("2025-03-01", {{PurchaseBook::debtors(), 50, 0}, {PurchaseBook::retained_earnings(), 0, 50}});
    const qint64 customer = book.add_customer("C1", "Customer One");
    const qint64 invoice = book.add_invoice("INV-00001", customer, "2025-02-01", {{PurchaseBook::sales(), 1, 500}});
    book.add_receipt(invoice, "RCP-00001", "2025-05-01", 10, "GBP", bank);
    book.add_bank_account("Savings", PurchaseBook::savings_account());
    book.add_journal("2025-06-01", {{PurchaseBook::savings_account(), 50, 0}, {PurchaseBook::current_account(), 0, 50}},
                     "TRF-20250601100000", "To savings");
    ScriptedUserInteraction scripted;
    ModalWatch watch(scripted);
    // The repair of the orphan journals asks first. Answering no leaves them in place, so the
    // question can be tested without changing the book for the next step.
    scripted.answer_no();
    {
        testing_support::ModalDialogDriver<BalanceSheetAnalysisDialog> driver([](BalanceSheetAnalysisDialog& dialog) {
            const AnalysisDriver shown(dialog);
            ASSERT_NE(shown.fix_missing_button(), nullptr);
            ASSERT_NE(shown.fix_orphan_button(), nullptr);
            EXPECT_EQ(shown.fix_missing_button()->toolTip(), "Create missing journal entries for receipts/payments");
            EXPECT_EQ(shown.fix_orphan_button()->toolTip(),
                      "Delete TRF journals whose bank transaction(s) were deleted (often fixes Report Difference)");
            shown.fix_orphan_button()->click();
        });
        real.show_balance_sheet_difference_details(50, 2400, kFrom, kTo, 3550, 400, 3100, 3150);
        EXPECT_TRUE(driver.ran());
    }
    const auto questions = scripted.calls_of(Kind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().title, "Fix Orphan Interbank Journals");
    // One question, asked with no modal dialog open: the click only closes the analysis, and the
    // repair starts after that.
    EXPECT_EQ(watch.modal_at_message, QVector<bool>({false}));

    {
        testing_support::ModalDialogDriver<BalanceSheetAnalysisDialog> driver(
            [](BalanceSheetAnalysisDialog& dialog) { AnalysisDriver(dialog).fix_missing_button()->click(); });
        real.show_balance_sheet_difference_details(50, 2400, kFrom, kTo, 3550, 400, 3100, 3150);
    }
    EXPECT_TRUE(scripted.saw(Kind::Information, "Fix Complete", "Fixed Missing Journal Entries:")) << scripted.transcript().toStdString();
    // The first entry is the question from before and the second the completion message of this
    // repair; both came after their dialog had closed.
    EXPECT_EQ(watch.modal_at_message, QVector<bool>({false, false}));

    // A database failure is reported and no dialog opens.
    book.db().execute("DROP TABLE journal_entry_lines");
    // Forgets the earlier calls, so that the check below can be met only by the new error.
    scripted.clear();
    // No dialog driver is set up here, so an analysis that opened in spite of the error would
    // leave the test waiting.
    real.show_balance_sheet_difference_details(50, 2400, kFrom, kTo, 3550, 400, 3100, 3150);
    EXPECT_TRUE(scripted.saw(Kind::Critical, "Error", "Failed to analyse the balance sheet:\n")) << scripted.transcript().toStdString();
}

}  // namespace
