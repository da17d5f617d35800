// The settings page driven through its widgets: tabs, company profile, currencies, backups and
// restores.
#include "installation/backup_restore.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "net/exchange_rate_service.h"
#include "storage/database.h"
#include "support/fake_https_client.h"
#include "support/fixtures.h"
#include "support/generated_book.h"
#include "support/main_window_driver.h"
#include "support/modal_dialogs.h"
#include "support/packaged_layout.h"
#include "support/reading_answers.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/settings_page_driver.h"
#include "support/shell_fixtures.h"
#include "support/user_fixtures.h"
#include "windows/main_window.h"
#include "windows/opening_progress_dialog.h"
#include "windows/settings/currency_dialog.h"
#include "windows/settings/exchange_rate_dialog.h"
#include "windows/settings/settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::ConsoleCapture;
using testing_support::FakeHttpsClient;
using testing_support::PackagedLayout;
using testing_support::PageCallLog;
using testing_support::ScopedDataHome;
using testing_support::ScopedHttpsClient;
using testing_support::ScriptedLogin;
using testing_support::ScriptedUserInteraction;
using testing_support::SettingsPageDriver;
using testing_support::TempDatabase;
using testing_support::png_bytes;
using testing_support::ModalDialogDriver;
using testing_support::write_file;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// Reads the titles from the tab bar as it stands, in its order. A tab the page has taken out of
// the widget is therefore absent from the list, which is how the visibility test sees it hidden.
QStringList tab_titles(SettingsPage& page)
{
    QTabWidget* tabs = SettingsPageDriver(page).tabs();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles.append(tabs->tabText(i));
    return titles;
}

// The full set in its fixed order. Tabs that come back after being hidden have to return to these
// places and not to the end.
const QStringList kAllTabs = {"Company Settings", "Currencies", "Email Settings", "Backup/Restore"};

// Fires a single-shot timer now, as its time-out would.
void fire(QTimer* timer)
{
    // ASSERT leaves this function but not the test, so a caller that goes on using the timer
    // checks the pointer itself.
    ASSERT_NE(timer, nullptr);
    // Stopping first keeps the real time-out from running the same work again later. It also stops
    // a repeating timer, which a test must start again if it wants it running.
    timer->stop();
    // timeout is a private signal of QTimer and cannot be emitted from outside, so it is invoked
    // by name. The slots connected to it in this thread have run when the call returns.
    QMetaObject::invokeMethod(timer, "timeout");
}

// The text is typed key by key, so the field reports it as edited and a validator sees it, as with
// a user. setText would go past both.
void replace_text(QLineEdit* field, const QString& text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

// Reads the stored profile and not the form, so a test can tell a change on the screen from one
// that was saved. The settings row has to exist.
QString company_value(DatabaseService& db, const char* column)
{
    return db.get_company_settings()->value(QLatin1String(column)).toString();
}

// The page on a database of its own, without a main window (live mode, unpackaged).
class SettingsPageTest : public ::testing::Test {
protected:
    DatabaseService& db() { return temp.db(); }

    // Column 6 holds no item but a widget with the row's action buttons, so the button is found by
    // its text, and nullptr means there is none. Look it up again for each click: a reload of the
    // table may put new buttons there.
    QPushButton* row_button(int row, const QString& text)
    {
        QWidget* cell = form.currency_table()->cellWidget(row, 6);
        for (QPushButton* button : cell->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Finds a currency by the code in column 0. Tests ask again after each change, since adding or
    // deleting can move rows; -1 says that the code is not in the table, which is what the delete
    // test waits for.
    int row_of(const QString& code)
    {
        for (int r = 0; r < form.currency_table()->rowCount(); ++r) {
            if (form.currency_table()->item(r, 0)->text() == code)
                return r;
        }
        return -1;
    }

    // The page uses the database and the driver uses the page, so they are declared in that order
    // and destroyed in the reverse one. The page gets a null window, which is why these tests see
    // no mode switch and no other pages.
    TempDatabase temp{QStringLiteral("bookkeeping.db")};
    std::unique_ptr<SettingsPage> page = std::make_unique<SettingsPage>(temp.shared(), nullptr);
    SettingsPageDriver form{*page};
};

}  // namespace

TEST_F(SettingsPageTest, FourTabsInOrderAndTheirFirstLoadsWaitForTheirTimers)
{
    EXPECT_EQ(tab_titles(*page), kAllTabs);
    EXPECT_EQ(form.recorded_tab_count(), 4);
    // One timer of 100 ms for each tab, and a separate one of 2000 ms for the rates, so the page
    // is up before it reads the books or asks the network.
    ASSERT_EQ(form.first_load_timers().size(), 4);
    for (QTimer* timer : form.first_load_timers()) {
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), 100);
    }
    EXPECT_TRUE(form.startup_rates_timer()->isActive());
    EXPECT_EQ(form.startup_rates_timer()->interval(), 2000);

    // The books change after the page was built but before its timers fire. The form is still
    // blank and the table has no rows, so the values seen further down were read when the timers
    // fired and not in the constructor.
    db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Acme Ltd', year_end = '2025-03-31'"));
    EXPECT_TRUE(form.business_name_input()->text().isEmpty());
    EXPECT_EQ(form.currency_table()->rowCount(), 0);
    for (QTimer* timer : form.first_load_timers())
        fire(timer);
    EXPECT_EQ(form.business_name_input()->text(), QStringLiteral("Acme Ltd"));
    // Stored as 2025-03-31 and shown day first. The form and the column use different orders for
    // the same date.
    EXPECT_EQ(form.year_end_input()->text(), QStringLiteral("31/03/2025"));
    EXPECT_EQ(form.currency_table()->rowCount(), 3);
    // No backup folder is stored yet, so the field shows the default one below the application
    // data folder.
    EXPECT_EQ(form.backup_location_input()->text(),
              QDir(get_app_data_dir()).filePath(QStringLiteral("Corvella/Backups")));
    EXPECT_EQ(form.data_storage_path_input()->text(), QFileInfo(temp.path()).absolutePath());
}

TEST(SettingsPageVisibility, APackagedDemoHidesFlaggedTabsAndLiveModeBringsThemBackInOrder)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<SettingsPage>(QStringLiteral("settings"));
    ASSERT_NE(page, nullptr);
    const SettingsPageDriver form(*page);
    ASSERT_EQ(window.current_mode, QStringLiteral("demo"));
    // Three of the four tabs have a flag set here; Currencies has none, so it is the one left when
    // they all apply.
    for (const char* key : {"settings_hide_company_settings_in_demo_exe", "settings_hide_email_settings_in_demo_exe",
                            "settings_hide_backup_restore_in_demo_exe"})
        window.db->set_app_setting(QString::fromLatin1(key), QStringLiteral("true"));

    page->apply_tab_visibility_settings();
    EXPECT_EQ(tab_titles(*page), kAllTabs) << "run from the sources nothing hides";

    // From here to the end of the test the program counts as packaged. The flags themselves stay
    // as they are, so the packaging alone makes them take effect.
    PackagedLayout packaged;
    page->apply_tab_visibility_settings();
    EXPECT_EQ(tab_titles(*page), QStringList{"Currencies"});
    // Applied a second time with the tabs already gone: the result must be the same, since refresh
    // runs this on each visit.
    page->apply_tab_visibility_settings();
    EXPECT_EQ(tab_titles(*page), QStringList{"Currencies"});

    // The mode is set directly and not through toggle_mode, so the same database with the same
    // flags stays open. What brings the tabs back is the mode alone.
    window.current_mode = QStringLiteral("live");
    page->refresh();
    EXPECT_EQ(tab_titles(*page), kAllTabs);

    window.current_mode = QStringLiteral("demo");
    // The value yes and a null value do not hide a tab, while true does. The e-mail flag still
    // says true, so that tab alone is left out of the list below.
    window.db->set_app_setting(QStringLiteral("settings_hide_company_settings_in_demo_exe"), QStringLiteral("yes"));
    window.db->set_app_setting(QStringLiteral("settings_hide_backup_restore_in_demo_exe"), QString());
    page->refresh();
    EXPECT_EQ(tab_titles(*page), (QStringList{"Company Settings", "Currencies", "Backup/Restore"}));
    window.db->set_app_setting(QStringLiteral("settings_hide_email_settings_in_demo_exe"), QStringLiteral("false"));
    page->refresh();
    EXPECT_EQ(tab_titles(*page), kAllTabs);
    // The tab that came back is the very widget that was taken out, not a new one, so what was
    // typed in it and the driver's pointers into it stay good.
    EXPECT_EQ(form.tabs()->widget(2), form.tab_widget(QStringLiteral("Email Settings")));
}

TEST_F(SettingsPageTest, CompanyFormShowsTheStoredProfileAndSavesOnlyAValidYearEnd)
{
    // A NULL year end makes the form fall back to 31/12/2024, while the other columns are shown as
    // they are stored.
    db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Acme', year_end = NULL, "
                                "company_address = '1 High St', default_currency = 'EUR'"));
    page->load_company_settings();
    EXPECT_EQ(form.year_end_input()->text(), QStringLiteral("31/12/2024"));
    EXPECT_EQ(form.default_currency_label()->text(), QStringLiteral("EUR"));
    EXPECT_EQ(form.company_address_input()->toPlainText(), QStringLiteral("1 High St"));
    EXPECT_EQ(form.logo_preview()->text(), QStringLiteral("No logo"));

    ScriptedUserInteraction ui;
    // 31/02/2025 has the right shape but is no calendar day, 2025-12-31 has the order of the
    // database, and 31/12/25 has a short year. The business name is changed in the same round, so
    // a save that went through in part would show in the books.
    for (const char* typed : {"31/02/2025", "2025-12-31", "31/12/25", ""}) {
        replace_text(form.year_end_input(), QString::fromLatin1(typed));
        replace_text(form.business_name_input(), QStringLiteral("Changed"));
        QTest::mouseClick(form.save_settings_btn(), Qt::LeftButton);
        EXPECT_TRUE(ui.saw(Kind::Warning, *typed ? QStringLiteral("Invalid Date") : QStringLiteral("Missing Date")))
            << typed << ui.transcript().toStdString();
        EXPECT_EQ(company_value(db(), "business_name"), QStringLiteral("Acme"));
        ui.clear();
    }

    // A day and month of one digit are accepted, and the text is stored as typed: 1/2/2025 is
    // neither padded to 01/02/2025 nor turned into 2025-02-01. Code that reads year_end has to
    // cope with both forms.
    replace_text(form.year_end_input(), QStringLiteral("1/2/2025"));
    QTest::mouseClick(form.save_settings_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Settings saved!")));
    EXPECT_EQ(company_value(db(), "year_end"), QStringLiteral("1/2/2025"));
    EXPECT_EQ(company_value(db(), "business_name"), QStringLiteral("Changed"));
    EXPECT_EQ(form.year_end_input()->text(), QStringLiteral("1/2/2025"));
}

TEST_F(SettingsPageTest, LogoPathsAreCheckedAndAWebAddressIsShownNotFetched)
{
    QTemporaryDir dir;
    const QString text_file = dir.filePath(QStringLiteral("logo.txt"));
    // The upper-case extension is deliberate: the check of the file type must not depend on the
    // case of the letters.
    const QString png_file = dir.filePath(QStringLiteral("logo.PNG"));
    write_file(text_file, "not a picture");
    write_file(png_file, png_bytes(40, 20));
    page->load_company_settings();
    ScriptedUserInteraction ui;

    replace_text(form.logo_path_input(), text_file);
    QTest::mouseClick(form.save_settings_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Invalid Logo"),
                       QStringLiteral("Logo path is invalid:\nFile must be an image (png, jpg, jpeg, gif, bmp, svg)")));
    EXPECT_TRUE(company_value(db(), "logo_path").isEmpty());

    replace_text(form.logo_path_input(), png_file);
    // The preview follows the typing, so the picture is there before the save is clicked.
    EXPECT_FALSE(form.logo_preview()->pixmap(Qt::ReturnByValue).isNull());
    QTest::mouseClick(form.save_settings_btn(), Qt::LeftButton);
    EXPECT_EQ(company_value(db(), "logo_path"), png_file);

    const QString address = QStringLiteral("https://example.com/logo.png");
    replace_text(form.logo_path_input(), address);
    EXPECT_EQ(form.logo_preview()->text(), QStringLiteral("Logo URL:\n") + address);
    // No picture appears for a web address, just the address itself as text. It is still a valid
    // value and is stored as typed.
    EXPECT_TRUE(form.logo_preview()->pixmap(Qt::ReturnByValue).isNull());
    QTest::mouseClick(form.save_settings_btn(), Qt::LeftButton);
    EXPECT_EQ(company_value(db(), "logo_path"), address);
}

TEST_F(SettingsPageTest, BrowseStoresTheImageAtOnceAndClearThenSaveKeepsIt)
{
    QTemporaryDir dir;
    const QString png_file = dir.filePath(QStringLiteral("logo.png"));
    // The name ends in .png but the bytes are text. Such a file gets past a check of the
    // extension, so the refusal further down has to come from the content.
    const QString text_file = dir.filePath(QStringLiteral("other.png"));
    write_file(png_file, png_bytes(60, 30));
    write_file(text_file, "plain text in disguise");
    page->load_company_settings();
    ScriptedUserInteraction ui;

    // The answer of the file dialog is set before the click, because the click does not return
    // until the dialog has been answered.
    ui.choose_open_path(png_file);
    QTest::mouseClick(form.browse_logo_btn(), Qt::LeftButton);
    ASSERT_FALSE(ui.calls_of(Kind::OpenPath).isEmpty());
    EXPECT_EQ(ui.calls_of(Kind::OpenPath).first().title, QStringLiteral("Select Logo Image"));
    EXPECT_EQ(ui.calls_of(Kind::OpenPath).first().filter,
              QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp *.svg);;All Files (*)"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Logo Saved"),
                       QStringLiteral("Logo has been stored in the database.")));
    // This text is a marker and not a path: it tells that the picture lies in logo_data. The save
    // below meets it in the path field and must not treat it as a file name.
    EXPECT_EQ(form.logo_path_input()->text(), QStringLiteral("(Stored in database)"));
    EXPECT_FALSE(form.logo_preview()->pixmap(Qt::ReturnByValue).isNull());
    // The stored bytes equal the file's bytes, so the picture was not decoded and written again on
    // its way into the books. No save click was needed for this.
    EXPECT_EQ(db().get_company_settings()->value(QStringLiteral("logo_data")).toByteArray(), png_bytes(60, 30));

    ui.clear();
    ui.choose_open_path(text_file);
    QTest::mouseClick(form.browse_logo_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Failed to store logo:\n")));
    // The refused file leaves the earlier picture in place.
    EXPECT_EQ(db().get_company_settings()->value(QStringLiteral("logo_data")).toByteArray(), png_bytes(60, 30));

    // Clearing empties the form alone. The save that follows does not delete logo_data, and the
    // marker is back in the path field afterwards.
    QTest::mouseClick(form.clear_logo_btn(), Qt::LeftButton);
    EXPECT_EQ(form.logo_preview()->text(), QStringLiteral("No logo"));
    QTest::mouseClick(form.save_settings_btn(), Qt::LeftButton);
    EXPECT_EQ(db().get_company_settings()->value(QStringLiteral("logo_data")).toByteArray(), png_bytes(60, 30));
    EXPECT_EQ(form.logo_path_input()->text(), QStringLiteral("(Stored in database)"));

    // The saved sizes differ from the boxes' first values: the image is drawn at them.
    db().execute(QStringLiteral("UPDATE company_settings SET invoice_logo_width = 200, invoice_logo_height = 100"));
    SettingsPage fresh(temp.shared(), nullptr);
    const SettingsPageDriver fresh_form(fresh);
    fresh.load_company_settings();
    // The preview is 30 larger than the saved size in both directions: 200 + 30 = 230 and 100 + 30
    // = 130.
    EXPECT_EQ(fresh_form.logo_preview()->size(), QSize(230, 130));
    const QPixmap drawn = fresh_form.logo_preview()->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(drawn.isNull());
    // On a screen with a scale factor the pixmap has more pixels than it covers, so its width is
    // divided by that factor. The picture of 60 by 30 has the same shape as 200 by 100 and fills
    // the whole width.
    EXPECT_EQ(qRound(drawn.width() / drawn.devicePixelRatio()), 200);
    // The box is unticked by hand, and loading ticks it again: the load sets it and does not keep
    // what the widget held.
    fresh_form.maintain_aspect_checkbox()->setChecked(false);
    fresh.load_company_settings();
    EXPECT_TRUE(fresh_form.maintain_aspect_checkbox()->isChecked());
}

TEST(SettingsPageCascade, ASaveRefreshesThePagesInOrderAndSkipsAbsentOnes)
{
    ScopedDataHome home;
    // Declared before the window, so the pages that write into the log are gone before the log is.
    PageCallLog log;
    MainWindow window(testing_support::recording_page_factory(log));
    SettingsPage page(window.db, &window);
    page.load_company_settings();
    ScriptedUserInteraction ui;
    // Only pages already built are reloaded: these three have been visited.
    for (const char* page_id : {"reports", "sales", "purchase"})
        ASSERT_NE(window.pages.get<BasePage>(QString::fromLatin1(page_id)), nullptr);

    // Building the pages may have left entries, and just the calls caused by this save are of
    // interest.
    log.clear();
    page.save_settings();
    ASSERT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Settings saved!")))
        << ui.transcript().toStdString();
    // The order of the calls follows the list given here. Within the dashboard and the reports the
    // year end is loaded before the year period is set up, and the totals come last.
    testing_support::reload_stale_pages(window, {"dashboard", "reports", "sales", "purchase"});
    EXPECT_EQ(log.calls, (QStringList{"dashboard.load_company_year_end", "dashboard.setup_year_period",
                                      "dashboard.update_summary", "reports.load_company_year_end",
                                      "reports.setup_year_period", "reports.refresh_all", "sales.refresh",
                                      "purchase.refresh"}));

    // A failing dashboard loader is reported and the rest goes on.
    log.clear();
    // The second of the three dashboard calls is made to fail, so the third shows whether the
    // dashboard's work stops there.
    log.failing_call = QStringLiteral("dashboard.setup_year_period");
    ConsoleCapture console;
    page.save_settings();
    testing_support::reload_stale_pages(window, {"dashboard", "reports", "sales", "purchase"});
    EXPECT_TRUE(console.contains(QStringLiteral("Error refreshing dashboard: database disk image is malformed")));
    // The first two entries are the dashboard's, the failed one included. From index 2 on the
    // reports follow at once, so dashboard.update_summary was left out while the other pages were
    // reloaded in full.
    EXPECT_EQ(log.calls.mid(2), (QStringList{"reports.load_company_year_end", "reports.setup_year_period",
                                             "reports.refresh_all", "sales.refresh", "purchase.refresh"}));

    log.failing_call.clear();
    // Gone pages: nothing is left to reload them.
    delete window.pages.value(QStringLiteral("dashboard"));
    delete window.pages.value(QStringLiteral("reports"));
    // With the dashboard deleted the stack is put on a page that still exists before the next
    // save.
    drive(window).stacked_widget()->setCurrentWidget(window.pages.value(QStringLiteral("sales")));
    log.clear();
    page.save_settings();
    testing_support::reload_stale_pages(window, {"dashboard", "reports", "sales", "purchase"});
    EXPECT_EQ(log.calls, (QStringList{"sales.refresh", "purchase.refresh"}));
}

TEST_F(SettingsPageTest, CurrencyTableAndItsAddEditAndDelete)
{
    // One customer uses EUR, which is what makes its deletion impossible further down; CHF is used
    // by nobody and can go.
    db().execute(QStringLiteral("INSERT INTO customers (code, name, currency) VALUES ('C1', 'Ann', 'EUR')"));
    page->load_currencies();
    ASSERT_EQ(form.currency_table()->rowCount(), 3);
    EXPECT_EQ(form.currency_table()->item(0, 0)->text(), QStringLiteral("GBP"));
    EXPECT_EQ(form.currency_table()->item(0, 4)->text(), QStringLiteral("Yes"));
    // The default currency shows a fixed rate of 1, while USD has no rate row yet and says so.
    EXPECT_EQ(form.currency_table()->item(0, 5)->text(), QStringLiteral("1.0000 (Default)"));
    EXPECT_EQ(form.currency_table()->item(row_of("USD"), 5)->text(), QStringLiteral("Not set"));
    EXPECT_EQ(form.currency_table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(row_button(0, QStringLiteral("💱"))->toolTip(), QStringLiteral("Set exchange rate"));

    ScriptedUserInteraction ui;
    // The same code is added twice: the first round succeeds and the second meets the currency
    // already there. It is typed as chf and found as CHF, so the code is stored in capitals.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The driver has to be set up before the click. The click blocks inside the dialog until
        // the function accepts it, and ran() then tells whether the dialog came up at all.
        ModalDialogDriver<CurrencyDialog> add_currency([](CurrencyDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Currency"));
            QTest::keyClicks(drive(dialog).code_input(), QStringLiteral("chf"));
            QTest::keyClicks(drive(dialog).name_input(), QStringLiteral("Swiss Franc"));
            dialog.accept();
        });
        QTest::mouseClick(form.add_currency_btn(), Qt::LeftButton);
        EXPECT_TRUE(add_currency.ran());
    }
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Currency added!")));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Failed to add currency:\n")));
    ASSERT_GE(row_of("CHF"), 0);

    ModalDialogDriver<CurrencyDialog> edit_currency([](CurrencyDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Currency"));
        // Customers refer to a currency by its code, so editing lets the name change but not the
        // code.
        EXPECT_TRUE(drive(dialog).code_input()->isReadOnly());
        replace_text(drive(dialog).name_input(), QStringLiteral("Franc"));
        dialog.accept();
    });
    QTest::mouseClick(row_button(row_of("CHF"), QStringLiteral("Edit")), Qt::LeftButton);
    EXPECT_TRUE(edit_currency.ran());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Currency updated!")));
    EXPECT_EQ(form.currency_table()->item(row_of("CHF"), 1)->text(), QStringLiteral("Franc"));

    ui.clear();
    // A currency in use is refused with a message that names the table and the number of records.
    // The question is not put, as the count of questions below confirms.
    QTest::mouseClick(row_button(row_of("EUR"), QStringLiteral("Delete")), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Cannot Delete Currency"),
                       QStringLiteral("Cannot delete currency EUR because it is being used in:\n\n  • customers (1 record(s))")));

    // First a No, to show that the row stays, then a Yes. Two questions in all, so the refused EUR
    // click asked nothing.
    ui.answer_no();
    QTest::mouseClick(row_button(row_of("CHF"), QStringLiteral("Delete")), Qt::LeftButton);
    ASSERT_GE(row_of("CHF"), 0);
    ui.answer_yes();
    QTest::mouseClick(row_button(row_of("CHF"), QStringLiteral("Delete")), Qt::LeftButton);
    const auto questions = ui.calls_of(Kind::Question);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.last().title, QStringLiteral("Delete Currency"));
    EXPECT_EQ(questions.last().default_answer, UserInteraction::Answer::No);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Currency CHF deleted successfully!")));
    EXPECT_EQ(row_of("CHF"), -1);
}

TEST_F(SettingsPageTest, AManualRateIsSetThroughItsDialogAndTheDefaultNeedsNone)
{
    page->load_currencies();
    ScriptedUserInteraction ui;
    // No dialog driver is waiting for this click: the default currency is answered with a message
    // and opens no dialog.
    QTest::mouseClick(row_button(row_of("GBP"), QStringLiteral("💱")), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Info"), QStringLiteral("Default currency always has rate of 1.0")));

    // Two rates for the same day, 0.8 and then 0.7912. The second has to replace the first, and
    // the query below finds one row and not two.
    for (const double rate : {0.8, 0.7912}) {
        ModalDialogDriver<ExchangeRateDialog> set_rate([rate](ExchangeRateDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Exchange Rate: USD to GBP"));
            EXPECT_DOUBLE_EQ(drive(dialog).rate_input()->minimum(), 0.0001);
            EXPECT_DOUBLE_EQ(drive(dialog).rate_input()->maximum(), 999999.0);
            drive(dialog).rate_input()->setValue(rate);
            drive(dialog).date_input()->setDate(QDate(2025, 3, 1));
            dialog.accept();
        });
        QTest::mouseClick(row_button(row_of("USD"), QStringLiteral("💱")), Qt::LeftButton);
        EXPECT_TRUE(set_rate.ran());
    }
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Exchange rate set: 1 USD = 0.7912 GBP")));
    const Records rows = db().query(QStringLiteral("SELECT rate_to_default, effective_date FROM exchange_rates "
                                                   "WHERE currency_code = 'USD'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().value(QStringLiteral("rate_to_default")).toDouble(), 0.7912);
    // Chosen through a date field and stored in ISO order, which sorts by date as plain text.
    EXPECT_EQ(rows.first().value(QStringLiteral("effective_date")).toString(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(form.currency_table()->item(row_of("USD"), 5)->text(), QStringLiteral("0.7912"));

    // The dialog opens on the newest rate and its date.
    ModalDialogDriver<ExchangeRateDialog> read_rate([](ExchangeRateDialog& dialog) {
        EXPECT_DOUBLE_EQ(dialog.rate(), 0.7912);
        EXPECT_EQ(dialog.effective_date(), QDate(2025, 3, 1));
        EXPECT_EQ(drive(dialog).date_input()->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        dialog.reject();
    });
    QTest::mouseClick(row_button(row_of("USD"), QStringLiteral("💱")), Qt::LeftButton);
    EXPECT_TRUE(read_rate.ran());
}

TEST_F(SettingsPageTest, TheRateUpdateShowsABusyBoxAndReportsWhatWasStored)
{
    // Yen joins USD and EUR, which makes three currencies to update. The default one needs no rate
    // and is not counted.
    db().execute(QStringLiteral("INSERT INTO currencies (code, name, country) VALUES ('JPY', 'Yen', 'Japan')"));
    QString busy_text;
    bool answer_at_all = true;
    // The fake client runs this function while the page waits for its answer, which is the moment
    // the busy box is visible, so the box is looked for here. The function holds references to
    // busy_text and answer_at_all, so these have to outlive the client's use.
    auto client = std::make_shared<FakeHttpsClient>([&](const HttpsRequest&) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                busy_text = box->text();
        }
        if (!answer_at_all) {
            HttpsResponse failed;
            failed.error = QStringLiteral("Could not resolve host: api.example");
            return failed;
        }
        // The answer gives units of each currency for one unit of the default, and the books store
        // the reverse: 1.25 USD for 1 GBP becomes 1 / 1.25 = 0.8000 in the table.
        return FakeHttpsClient::answer(200, "{\"rates\":{\"USD\":1.25,\"EUR\":1.6,\"JPY\":190}}");
    });
    ScopedHttpsClient installed(client);
    ScriptedUserInteraction ui;
    page->load_currencies();

    ui.answer_yes();
    QTest::mouseClick(form.update_rates_btn(), Qt::LeftButton);
    EXPECT_EQ(busy_text, QStringLiteral("Updating exchange rates..."));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Successfully updated exchange rates for 3 currency/currencies.")))
        << ui.transcript().toStdString();
    EXPECT_EQ(form.currency_table()->item(row_of("USD"), 5)->text(), QStringLiteral("0.8000"));
    // Once the click has returned, the busy box must not be visible any more.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(widget) && widget->isVisible()) << "the busy box stays open";

    // The first update has left a rate row for each of the three currencies, so the second one
    // updates rows and meets this trigger. It stops the yen alone: two of three succeed, and the
    // message names the one that failed.
    db().execute(QStringLiteral("CREATE TRIGGER no_yen BEFORE UPDATE ON exchange_rates WHEN NEW.currency_code = 'JPY' "
                                "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    ui.clear();
    ui.answer_yes();
    QTest::mouseClick(form.update_rates_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Partial Success"),
                       QStringLiteral("Updated 2 out of 3 currencies.\n\nFailed currencies: JPY")));

    // The installed client sees this change, because its function refers to the variable. From now
    // on the request itself fails, and the message carries the client's own reason.
    answer_at_all = false;
    ui.clear();
    ui.answer_yes();
    QTest::mouseClick(form.update_rates_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Failed to update exchange rates. Please check your internet connection and "
                                      "try again.\n\nDetail: Could not resolve host: api.example")));

    ui.clear();
    ui.answer_no();
    // Counted after the earlier updates. A No has to leave the number as it is, so nothing was
    // sent.
    const int requests = client->requests().size();
    QTest::mouseClick(form.update_rates_btn(), Qt::LeftButton);
    EXPECT_EQ(client->requests().size(), requests);
}

TEST_F(SettingsPageTest, TheStartUpRateUpdateReportsToTheConsoleOnly)
{
    // Two currencies besides the default, and a rate for both, hence 2/2 in the console line.
    auto client = std::make_shared<FakeHttpsClient>(
        [](const HttpsRequest&) { return FakeHttpsClient::answer(200, "{\"rates\":{\"USD\":1.25,\"EUR\":1.6}}"); });
    ScopedHttpsClient installed(client);
    ScriptedUserInteraction ui;
    ConsoleCapture console;
    fire(form.startup_rates_timer());
    EXPECT_TRUE(console.contains(QStringLiteral("Auto-update exchange rates: Updated 2/2 currencies on startup")));
    // Rates of today that are fresh are not fetched again.
    fire(form.startup_rates_timer());
    // The timer fired twice, but there was one request: the second run found the rates already
    // fresh.
    EXPECT_EQ(client->requests().size(), 1);
    // This update starts without the user asking for it, so neither a question nor a message may
    // appear.
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(SettingsPageTest, BackupNowUsesTheFolderAsShownAndRecordsItsTime)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("chosen"));
    QDir().mkpath(folder);
    // An earlier file named like a real backup, so the test would notice if a manual backup
    // cleaned up old ones.
    write_file(QDir(folder).filePath(QStringLiteral("bookkeeping_backup_20000101_000000.db")), "older");
    page->load_backup_settings();
    ScriptedUserInteraction ui;

    ui.choose_folder(folder);
    QTest::mouseClick(form.browse_backup_btn(), Qt::LeftButton);
    ASSERT_EQ(ui.calls_of(Kind::FolderPath).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::FolderPath).first().title, QStringLiteral("Select Backup Location"));
    EXPECT_EQ(form.backup_location_input()->text(), folder);

    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    // The click makes the copy, but its check runs beside the window and the answer comes through
    // the event loop. Without this wait there would be no message to look for yet.
    testing_support::finish_readings(form.backup_checker());
    ASSERT_TRUE(ui.saw(Kind::Information, QStringLiteral("Backup Successful"),
                       QStringLiteral("Database backed up successfully!\n\nLocation: ") + folder))
        << ui.transcript().toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);  // the older one is left alone
    // The 2 is the first digit of the year, enough to tell a time from the word Never.
    EXPECT_TRUE(form.last_backup_label()->text().startsWith(QStringLiteral("Last backup: 2")));
    EXPECT_TRUE(db().get_app_setting(QStringLiteral("backup_location")).isEmpty()) << "nothing saved yet";

    // Cancelling the dialog must keep the folder shown and not blank the field.
    ui.cancel_folder_dialog();
    QTest::mouseClick(form.browse_backup_btn(), Qt::LeftButton);
    EXPECT_EQ(form.backup_location_input()->text(), folder);
}

// A folder chosen through "Browse..." is what the form shows until it is saved or another is
// chosen, whatever reads the settings in between (the first loads, a refresh); books of another
// file show their own stored folder.
TEST_F(SettingsPageTest, AChosenBackupLocationStaysUnsavedUntilSavedOrChosenAgain)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    const QString stored = dir.filePath(QStringLiteral("stored"));
    db().set_app_setting(QStringLiteral("backup_location"), stored);
    page->load_backup_settings();
    ASSERT_EQ(form.backup_location_input()->text(), stored);
    ScriptedUserInteraction ui;
    ui.choose_folder(chosen);
    QTest::mouseClick(form.browse_backup_btn(), Qt::LeftButton);
    ASSERT_EQ(form.backup_location_input()->text(), chosen);

    // The page's first loads are still pending and fire after the choice. They read the stored
    // folder and must not write it over the chosen one.
    for (QTimer* timer : form.first_load_timers())
        fire(timer);
    EXPECT_EQ(form.backup_location_input()->text(), chosen) << "the page's first load came later";
    page->refresh();
    EXPECT_EQ(form.backup_location_input()->text(), chosen);
    EXPECT_EQ(db().get_app_setting(QStringLiteral("backup_location")), stored);

    // The unsaved choice belongs to the file it was made for. The demo books show their own
    // folder, and when the page goes back to the first file the choice is there again.
    TempDatabase other{QStringLiteral("bookkeeping_demo.db")};
    other.db().set_app_setting(QStringLiteral("backup_location"), dir.filePath(QStringLiteral("demo")));
    page->set_database(other.shared());
    page->load_backup_settings();
    EXPECT_EQ(form.backup_location_input()->text(), dir.filePath(QStringLiteral("demo")));
    page->set_database(temp.shared());
    page->load_backup_settings();
    EXPECT_EQ(form.backup_location_input()->text(), chosen);

    ui.cancel_folder_dialog();
    QTest::mouseClick(form.browse_backup_btn(), Qt::LeftButton);
    EXPECT_EQ(form.backup_location_input()->text(), chosen);

    // Saving turns the choice into the stored value and ends the special treatment: the next load
    // shows what the books say.
    QTest::mouseClick(form.save_backup_settings_btn(), Qt::LeftButton);
    ASSERT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Backup settings saved!")));
    EXPECT_EQ(db().get_app_setting(QStringLiteral("backup_location")), chosen);
    // Saved, the form shows the books' setting again, whoever changes it.
    db().set_app_setting(QStringLiteral("backup_location"), stored);
    page->load_backup_settings();
    EXPECT_EQ(form.backup_location_input()->text(), stored);
}

// Books SQLite found damaged are backed up only when the user, told of the damage, asks again.
TEST_F(SettingsPageTest, BackupNowOfDamagedBooksNamesTheDamageAndCopiesOnlyWhenAskedTo)
{
    QTemporaryDir dir;
    page->load_backup_settings();
    form.backup_location_input()->setText(dir.path());
    // A file next to the books, named like them with -damaged at the end, marks them as damaged.
    // Its text is the reason that the question quotes, without the line break.
    write_file(db().db_path() + QStringLiteral("-damaged"), "database disk image is malformed\n");
    ScriptedUserInteraction ui;

    // With a No nothing is copied and no time is recorded. The question defaults to No, so closing
    // it in haste makes no backup of damaged books.
    ui.answer_no();
    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    const auto questions = ui.calls_of(Kind::Question);
    ASSERT_EQ(questions.size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(questions.first().title, QStringLiteral("Database Damaged"));
    EXPECT_TRUE(questions.first().warning_icon);
    EXPECT_EQ(questions.first().default_answer, UserInteraction::Answer::No);
    EXPECT_TRUE(questions.first().text.startsWith(QStringLiteral("The database file ") + db().db_path() +
                                                  QStringLiteral(" is damaged (database disk image is malformed).")))
        << questions.first().text.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(db().get_app_setting(QStringLiteral("last_backup_time")).isEmpty());

    ui.answer_yes();
    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    // The books carry the mark, but their content is sound, so the copy passes its check and is
    // kept.
    testing_support::finish_readings(form.backup_checker());
    EXPECT_EQ(ui.calls_of(Kind::Question).size(), 2);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Backup Successful"))) << ui.transcript().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A time the books do not store is never shown as stored: the backup is kept and the answer says why.
TEST_F(SettingsPageTest, BackupNowWhoseTimeCannotBeStoredSaysWhyInsteadOfShowingIt)
{
    QTemporaryDir dir;
    page->load_backup_settings();
    form.backup_location_input()->setText(dir.path());
    // The trigger refuses a single key, so other settings can still be written. Its text has to
    // turn up in the message as the reason.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_backup_time BEFORE INSERT ON app_settings "
                                "WHEN NEW.setting_key = 'last_backup_time' "
                                "BEGIN SELECT RAISE(ABORT, 'refused by a trigger'); END"));
    ScriptedUserInteraction ui;

    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    testing_support::finish_readings(form.backup_checker());

    const QStringList kept = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    // One call in all: the success and the time that could not be stored are told in the same box.
    // Its title is that of a success, but it comes as a warning.
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Backup Successful"),
                       QStringLiteral("Database backed up successfully!\n\nLocation: ") +
                           QDir(dir.path()).filePath(kept.first()) +
                           QStringLiteral("\n\nIts time was not recorded: it could not be stored in the books "
                                          "(last_backup_time: refused by a trigger).")))
        << ui.transcript().toStdString();
    EXPECT_TRUE(db().get_app_setting(QStringLiteral("last_backup_time")).isEmpty());
    EXPECT_EQ(form.last_backup_label()->text(), QStringLiteral("Last backup: Never"));
}

TEST_F(SettingsPageTest, SavedBackupSettingsBuildTheTimerAndAStoredSwitchSurvivesARestart)
{
    ScriptedUserInteraction ui;
    page->load_backup_settings();
    EXPECT_EQ(form.backup_timer(), nullptr);

    // Automatic backup without a folder is refused as a whole: no timer is built, and the switch
    // is not stored either.
    form.backup_location_input()->clear();
    form.auto_backup_checkbox()->setChecked(true);
    QTest::mouseClick(form.save_backup_settings_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Settings Error"),
                       QStringLiteral("Please select a backup location before enabling auto-backup.")));
    EXPECT_TRUE(db().get_app_setting(QStringLiteral("auto_backup_enabled")).isEmpty());

    QTemporaryDir dir;
    form.backup_location_input()->setText(dir.path());
    form.backup_frequency_combo()->setCurrentText(QStringLiteral("Every 12 hours"));
    QTest::mouseClick(form.save_backup_settings_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Backup settings saved!")));
    ASSERT_NE(form.backup_timer(), nullptr);
    // 12 hours are 12 x 60 x 60 x 1000 = 43,200,000 ms. The timer repeats, so one interval is
    // followed by the next without a new setup.
    EXPECT_EQ(form.backup_timer()->interval(), 43200000);
    EXPECT_FALSE(form.backup_timer()->isSingleShot());
    EXPECT_EQ(db().get_app_setting(QStringLiteral("backup_location")), dir.path());
    EXPECT_EQ(db().get_app_setting(QStringLiteral("auto_backup_enabled")), QStringLiteral("true"));

    // The time-out backs up into the stored folder.
    fire(form.backup_timer());
    // The automatic backup is checked in the background like a manual one, so its file and its
    // time can be looked at only after this wait.
    testing_support::finish_readings(form.backup_checker());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("bookkeeping_backup_*.db")}, QDir::Files).size(), 1);
    EXPECT_TRUE(form.last_backup_label()->text().startsWith(QStringLiteral("Last backup: 2")));

    // A second page on the same store stands for the program started again. What it shows comes
    // from the stored settings, as nothing has been typed into it.
    SettingsPage restarted(temp.shared(), nullptr);
    const SettingsPageDriver restarted_form(restarted);
    restarted.load_backup_settings();
    EXPECT_TRUE(restarted_form.auto_backup_checkbox()->isChecked());
    EXPECT_EQ(restarted_form.backup_frequency_combo()->currentText(), QStringLiteral("Every 12 hours"));
    ASSERT_NE(restarted_form.backup_timer(), nullptr);
    EXPECT_EQ(restarted_form.backup_timer()->interval(), 43200000);

    form.auto_backup_checkbox()->setChecked(false);
    QTest::mouseClick(form.save_backup_settings_btn(), Qt::LeftButton);
    // Saving with the switch off removes the timer altogether, so a null pointer means that
    // automatic backup is off.
    EXPECT_EQ(form.backup_timer(), nullptr);
}

TEST(SettingsPageBackup, AFailedAutomaticBackupIsShownInTheStatusBarAndTheTimerRunsOn)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<SettingsPage>(QStringLiteral("settings"));
    const SettingsPageDriver form(*page);
    QTemporaryDir dir;
    // A plain file where the backup path needs a folder: file/inner cannot be created below it, on
    // whatever system, so the backup is sure to fail.
    write_file(dir.filePath(QStringLiteral("file")), "x");
    window.db->set_app_settings({{QStringLiteral("backup_location"), dir.filePath(QStringLiteral("file/inner"))},
                                 {QStringLiteral("auto_backup_enabled"), QStringLiteral("true")}});
    // The settings were written straight into the database, past the form, so the page has to be
    // told to read them and build its timer.
    page->setup_auto_backup();
    ASSERT_NE(form.backup_timer(), nullptr);
    ConsoleCapture console;
    fire(form.backup_timer());
    // Compared by its beginning, since the path that follows differs from run to run. The console
    // carries the same text after a Warning: prefix.
    EXPECT_TRUE(drive(window).status_bar()->currentMessage().startsWith(
        QStringLiteral("✗ Auto-backup failed: Backup failed: could not create the folder ")))
        << drive(window).status_bar()->currentMessage().toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: Auto-backup failed: Backup failed: could not create the folder ")))
        << console.text().toStdString();
    // fire has stopped the timer, so it is started again by hand. This works only if the failed
    // backup left the timer in place.
    form.backup_timer()->start();
    EXPECT_TRUE(form.backup_timer()->isActive());

    // A backup that succeeds says so, and the console tells of no failure.
    console.clear();
    // A folder that exists now, and the same timer is fired again. The page must take the new
    // folder from the settings at the time-out and not the one it was set up with.
    window.db->set_app_setting(QStringLiteral("backup_location"), dir.path());
    fire(form.backup_timer());
    testing_support::finish_readings(form.backup_checker());
    EXPECT_TRUE(drive(window).status_bar()->currentMessage().startsWith(QStringLiteral("✓ Auto-backup completed: bookkeeping_demo_backup_")))
        << drive(window).status_bar()->currentMessage().toStdString();
    EXPECT_FALSE(console.contains(QStringLiteral("failed"))) << console.text().toStdString();
    EXPECT_FALSE(window.db->get_app_setting(QStringLiteral("last_backup_time")).isEmpty());
}

namespace {

// The demo books with damage only SQLite's quick check finds: a cell on the last page of
// bank_transactions grown into its neighbour. They open, and every read of them passes. Their
// backup folder holds 31 sound backups, one more than the retention keeps.
struct OverlappingCellHome {
    // The order of the steps matters: the books are made and filled before a page in them is
    // damaged, and the folder is recorded last, with its 31 files in place. A window is to be
    // opened after this, so that it meets the finished state.
    OverlappingCellHome()
    {
        const QString book = home.demo_db_path();
        testing_support::make_sample_database(book, QStringLiteral("Demo Ltd"), 0);
        testing_support::add_bank_lines(book, 3000);
        // 3000 bank lines spread the table over several pages, so the damage can sit on its last
        // one, away from what the opening looks at. The result says whether the page could be
        // changed; tests assert it, as sound books would prove nothing.
        overlapped = testing_support::overlap_cells(
            book, testing_support::page_of(book, QStringLiteral("bank_transactions"), testing_support::TreePage::LastLeaf));
        testing_support::store_app_setting(QStringLiteral("bookkeeping_demo.db"), QStringLiteral("backup_location"),
                                           folder.path());
        for (int day = 1; day <= 31; ++day) {
            // The day is padded to two digits, so 7 January becomes
            // bookkeeping_demo_backup_20250107_120000.db. Each file holds its own day number, so
            // files that changed places would be noticed as well.
            const QString name = QStringLiteral("bookkeeping_demo_backup_202501%1_120000.db").arg(day, 2, 10, QLatin1Char('0'));
            write_file(QDir(folder.path()).filePath(name), "sound backup " + QByteArray::number(day));
        }
        earlier = folder_contents();
    }

    // Every file of the backup folder by name, with its bytes.
    QMap<QString, QByteArray> folder_contents() const
    {
        // Hidden files are listed too, so a temporary copy left in the folder would count as a
        // change. The map sorts by name, which lets two states be compared directly.
        QMap<QString, QByteArray> contents;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
            contents.insert(name, testing_support::read_file(QDir(folder.path()).filePath(name)));
        return contents;
    }

    ScopedDataHome home;
    QTemporaryDir folder;
    // The default is set before the constructor's body runs, so the value assigned there is the
    // one that stays.
    bool overlapped = false;
    QMap<QString, QByteArray> earlier;
};

// The window's settings page with its backup settings loaded, as the first look at the tab
// leaves it.
SettingsPage& backup_tab_loaded(MainWindow& window)
{
    // The page stays with the window; the reference is good as long as the window keeps it.
    // Loading here does what the tab's timer would do later, so tests need not wait for it.
    auto* page = window.pages.get<SettingsPage>(QStringLiteral("settings"));
    page->load_backup_settings();
    return *page;
}

}  // namespace

// Each automatic backup would copy the damage and push one more sound backup out of the thirty
// kept: the copy's check finds the damage, and nothing in the folder changes.
TEST(SettingsPageBackup, AnAutomaticBackupWhoseCopyFailsTheQuickCheckIsNotKeptAndTheRetentionDoesNotRun)
{
    OverlappingCellHome books;
    ASSERT_TRUE(books.overlapped);
    // Stored before the window exists, so that loading the backup settings finds the switch on and
    // builds the timer fired below.
    testing_support::store_app_setting(QStringLiteral("bookkeeping_demo.db"), QStringLiteral("auto_backup_enabled"),
                                       QStringLiteral("true"));
    ScriptedUserInteraction ui;
    MainWindow window;
    ASSERT_EQ(window.db->db_path(), books.home.demo_db_path()) << "the opening's check passes the damage";
    const SettingsPageDriver form(backup_tab_loaded(window));
    ConsoleCapture console;

    fire(form.backup_timer());
    testing_support::finish_readings(form.backup_checker());

    // The test runs the same kind of check on the books itself, so the expected messages are built
    // from SQLite's own words and not from a copied text.
    const QString damage = database_damage_found(books.home.demo_db_path()).value_or(QString());
    EXPECT_TRUE(damage.contains(QStringLiteral("Multiple uses for byte"))) << damage.toStdString();
    // The status bar has little room: of a finding with several lines it shows the last one, which
    // section() with -1 picks.
    EXPECT_EQ(drive(window).status_bar()->currentMessage(),
              QStringLiteral("✗ Auto-backup failed: bookkeeping_demo.db is damaged (%1); no backup was made, the "
                             "earlier ones are kept")
                  .arg(damage.section(QLatin1Char('\n'), -1)));
    // SQLite names the database on a line of its own before its finding: the console line holds the
    // finding alone, on one line.
    ASSERT_TRUE(damage.startsWith(QStringLiteral("*** in database main ***\n"))) << damage.toStdString();
    EXPECT_TRUE(console.lines().contains(QStringLiteral("Warning: Auto-backup failed: No backup was made: SQLite's check "
                                                        "of the copy of %1 found it damaged (%2), so the copy was "
                                                        "removed. Your earlier backups are kept as they are.")
                                             .arg(books.home.demo_db_path(), damage_finding_on_one_line(damage))))
        << console.text().toStdString();
    // The names are compared first, because a difference there prints a readable list; the bytes
    // are compared after that. With 31 files and thirty kept, a run of the retention would have
    // removed one.
    EXPECT_EQ(books.folder_contents().keys(), books.earlier.keys());
    EXPECT_TRUE(books.folder_contents() == books.earlier) << "an earlier backup changed";
    // The failed check also concerns the books themselves, not just the copy, so the console
    // announces that the file will be read whole.
    EXPECT_TRUE(console.contains(QStringLiteral("ERROR: The database ") + books.home.demo_db_path() +
                                 QStringLiteral(" is damaged (") + damage.section(QLatin1Char('\n'), -1) +
                                 QStringLiteral("); it will be read whole")))
        << console.text().toStdString();
    EXPECT_FALSE(console.contains(QStringLiteral("Cleaned up old backup")));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Database Damaged"),
                       QStringLiteral("The database file ") + books.home.demo_db_path() + QStringLiteral(" is damaged (")))
        << ui.transcript().toStdString();
    // A backup that was not kept records no time.
    EXPECT_EQ(form.last_backup_label()->text(), QStringLiteral("Last backup: Never"));
}

// "Backup Now" says why nothing was kept; asked again, the books are marked and the copy made
// anyway after a Yes is checked the same way, and not kept either.
TEST(SettingsPageBackup, BackupNowKeepsNoCopyThatFailsTheQuickCheckWhateverTheAnswer)
{
    OverlappingCellHome books;
    ASSERT_TRUE(books.overlapped);
    ScriptedUserInteraction ui;
    MainWindow window;
    const SettingsPageDriver form(backup_tab_loaded(window));

    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    testing_support::finish_readings(form.backup_checker());

    const QString damage = database_damage_found(books.home.demo_db_path()).value_or(QString());
    EXPECT_TRUE(damage.contains(QStringLiteral("Multiple uses for byte"))) << damage.toStdString();
    // The message box shows the finding with its line breaks, unlike the console line of the
    // automatic backup, which puts it on one line. %1 is the path of the books and %2 the finding.
    const QString not_kept = QStringLiteral("Failed to create backup:\nNo backup was made: SQLite's check of the copy of "
                                            "%1 found it damaged (%2), so the copy was removed. Your earlier backups "
                                            "are kept as they are.")
                                 .arg(books.home.demo_db_path(), damage);
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Backup Failed"), not_kept)) << ui.transcript().toStdString();
    // One box says both: no backup, and the books themselves damaged (no second "Database Damaged").
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.calls().first().text.endsWith(
        QStringLiteral("\n\nThe database file itself is damaged. Figures read from it may be incomplete, and changes "
                       "that touch the damaged part are refused. Keep a copy of the file and restore your latest "
                       "backup.\n\nThe file is checked in full when it is next opened.")))
        << ui.transcript().toStdString();
    EXPECT_EQ(books.folder_contents().keys(), books.earlier.keys());
    EXPECT_TRUE(books.folder_contents() == books.earlier) << "an earlier backup changed";
    EXPECT_TRUE(window.db->get_app_setting(QStringLiteral("last_backup_time")).isEmpty());
    // The button is off while a copy is being checked, and a failed check has to switch it on
    // again.
    EXPECT_TRUE(form.backup_now_btn()->isEnabled());

    ui.clear();
    // The first attempt has marked the books as damaged, so this click asks before it copies. The
    // Yes allows the copy but does not spare it the check.
    ui.answer_yes();
    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    testing_support::finish_readings(form.backup_checker());

    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.calls_of(Kind::Question).first().text.contains(
        QStringLiteral("A copy that SQLite's check finds damaged is not kept, whatever you answer.")))
        << ui.transcript().toStdString();
    // The same message as before with one more sentence, since the user agreed to back up the
    // damaged file and has to learn why there is still no copy.
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Backup Failed"),
                       not_kept + QStringLiteral(" A copy that fails the check is never kept, even when you ask to "
                                                 "back up the damaged file.")))
        << ui.transcript().toStdString();
    EXPECT_EQ(books.folder_contents().keys(), books.earlier.keys());
    EXPECT_TRUE(books.folder_contents() == books.earlier) << "an earlier backup changed";
}

// The copy is checked while the window goes on. A mode switch meanwhile changes nothing of that
// backup: it is kept and its time goes into the books it was made of. A window closed meanwhile
// keeps no copy, leaves none behind under a temporary name, and the books as they were.
TEST(SettingsPageBackup, AModeSwitchOrACloseWhileTheCopyIsCheckedLosesAndHalfWritesNothing)
{
    // Includes hidden files, so that a copy under a temporary name counts as left behind.
    const auto every_file = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    // Opens the demo file over a connection of its own, read-only. window.db cannot be asked, as
    // it points to the live books after the switch and is gone after the close.
    const auto demo_setting = [](const ScopedDataHome& home, const QString& key) {
        SqliteConnection books(home.demo_db_path(), SqliteConnection::OpenMode::ReadOnly);
        return read_app_setting(books, key, QString());
    };
    {
        ScopedDataHome home;
        QTemporaryDir folder;
        ScriptedUserInteraction ui;
        MainWindow window;
        const SettingsPageDriver form(backup_tab_loaded(window));
        form.backup_location_input()->setText(folder.path());

        QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
        EXPECT_FALSE(form.backup_now_btn()->isEnabled()) << "one backup at a time";
        ui.answer_yes();
        // The switch falls between the click and the wait for the check, so the answer arrives
        // when the window has other books open.
        window.toggle_mode();
        ASSERT_EQ(window.current_mode, QStringLiteral("live"));
        testing_support::finish_readings(form.backup_checker());

        const QStringList kept = every_file(folder.path());
        ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
        // The name still says demo although the window is in live mode: the copy belongs to the
        // books that were open at the click.
        EXPECT_TRUE(kept.first().startsWith(QStringLiteral("bookkeeping_demo_backup_")));
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Backup Successful"),
                           QStringLiteral("Database backed up successfully!\n\nLocation: ") +
                               QDir(folder.path()).filePath(kept.first())))
            << ui.transcript().toStdString();
        // The time goes into the demo file. The live books get none, and the label speaks of the
        // books now open, so it stays at Never.
        EXPECT_FALSE(demo_setting(home, QStringLiteral("last_backup_time")).isEmpty());
        EXPECT_TRUE(window.db->get_app_setting(QStringLiteral("last_backup_time")).isEmpty());
        EXPECT_EQ(form.last_backup_label()->text(), QStringLiteral("Last backup: Never"));
        EXPECT_TRUE(form.backup_now_btn()->isEnabled());
    }
    {
        ScopedDataHome home;
        QTemporaryDir folder;
        write_file(QDir(folder.path()).filePath(QStringLiteral("bookkeeping_demo_backup_20250101_120000.db")), "sound");
        ScriptedUserInteraction ui;
        // Held by pointer so that the window can be destroyed while the check is under way. form
        // refers to widgets inside it and must not be used after the reset.
        auto window = std::make_unique<MainWindow>();
        const SettingsPageDriver form(backup_tab_loaded(*window));
        form.backup_location_input()->setText(folder.path());

        QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
        window.reset();

        // Just the earlier backup is left: the unchecked copy is removed with the window, and no
        // time is written for it.
        EXPECT_EQ(every_file(folder.path()), QStringList{QStringLiteral("bookkeeping_demo_backup_20250101_120000.db")});
        EXPECT_TRUE(demo_setting(home, QStringLiteral("last_backup_time")).isEmpty());
        EXPECT_FALSE(ui.saw(Kind::Information, QStringLiteral("Backup Successful")));
    }
}

namespace {

// Reads the name over a read-only connection of its own, so a backup is not changed by looking at
// it. Without a row value(0) gives an empty record and the result is an empty name.
QString business_name_in(const QString& path)
{
    SqliteConnection books(path, SqliteConnection::OpenMode::ReadOnly);
    const Records rows = books.query(QStringLiteral("SELECT business_name FROM company_settings"));
    return rows.value(0).value(QStringLiteral("business_name")).toString();
}

}  // namespace

// A restore while Backup Now's copy is checked puts other books in the file. The backup holds the
// books as they were and is kept; its time goes into no books, and the answer says why.
TEST(SettingsPageBackup, ARestoreWhileTheCopyIsCheckedRecordsTheTimeInNoBooksAndTheAnswerSaysSo)
{
    ScopedDataHome home;
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ScriptedUserInteraction ui;
    MainWindow window;
    SettingsPage& page = backup_tab_loaded(window);
    const SettingsPageDriver form(page);
    // Kept aside before the restore, which replaces window.db; the message below names this path.
    const QString db_path = window.db->db_path();
    // Three states are told apart by the company name: the file to restore says Restored Co, the
    // books at the click say Backed Up Co, and the backup has to hold the latter.
    const BackupResult older = BackupRestoreService::backup_database(db_path, elsewhere.path());
    ASSERT_TRUE(older.success) << older.error.toStdString();
    {
        // The copy is edited inside a block of its own, so its connection is closed before the
        // restore reads the file.
        DatabaseService copy(QFileInfo(older.backup_path).fileName(), elsewhere.path());
        copy.execute(QStringLiteral("UPDATE company_settings SET business_name = 'Restored Co'"));
    }
    window.db->execute(QStringLiteral("UPDATE company_settings SET business_name = 'Backed Up Co'"));
    form.backup_location_input()->setText(folder.path());

    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    ui.choose_open_path(older.backup_path).answer_yes();
    // The restore runs to its end while the check of the copy is still unanswered. finish_readings
    // lets that answer arrive only afterwards.
    page.manual_restore();
    ASSERT_TRUE(ui.saw(Kind::Information, QStringLiteral("Restore Successful"))) << ui.transcript().toStdString();
    testing_support::finish_readings(form.backup_checker());

    const QStringList kept = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
    const QString backup_path = QDir(folder.path()).filePath(kept.first());
    EXPECT_EQ(business_name_in(backup_path), QStringLiteral("Backed Up Co"));
    EXPECT_EQ(window.db->get_company_settings()->value(QStringLiteral("business_name")).toString(),
              QStringLiteral("Restored Co"));
    // The restored books were not what the copy was made of, so they get no backup time, although
    // they lie at the same path.
    EXPECT_TRUE(window.db->get_app_setting(QStringLiteral("last_backup_time")).isEmpty());
    EXPECT_EQ(form.last_backup_label()->text(), QStringLiteral("Last backup: Never"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Backup Successful"),
                       QStringLiteral("Database backed up successfully!\n\nLocation: ") + backup_path +
                           QStringLiteral("\n\nIts time was not recorded: the books in ") + db_path +
                           QStringLiteral(" were replaced while the copy was being checked, so this backup is not a "
                                          "copy of the books there now.")))
        << ui.transcript().toStdString();
    EXPECT_TRUE(form.backup_now_btn()->isEnabled());
}

namespace {

// The opening's window on a slow machine (its clock moves a tenth of a second at each look), which
// notes at each step it tells whether Backup Now has answered yet.
class OpeningWatch : public OpeningProgressDialog {
public:
    // Keeps a reference to the scripted answers, so these have to outlive the window.
    explicit OpeningWatch(const ScriptedUserInteraction& ui) : OpeningProgressDialog(nullptr), ui_(ui) {}
    // Each look moves the clock on by 100 ms, whatever time has really passed, so work that
    // depends on elapsed time comes due without waiting. The function is const, hence the mutable
    // counter.
    qint64 clock_ms() const override { return now_ms_ += 100; }
    void step_started(const QString& what, qint64 total) override
    {
        // The base class goes first, because it is what lets events run. A backup answer let
        // through there is then noticed by the check that follows.
        OpeningProgressDialog::step_started(what, total);
        ++steps_told;
        // Both kinds are looked for, as a backup whose time could not be stored answers with the
        // same title but as a warning. Once true, the flag stays true.
        answered_inside = answered_inside || ui_.saw(Kind::Information, QStringLiteral("Backup Successful")) ||
                          ui_.saw(Kind::Warning, QStringLiteral("Backup Successful"));
    }
    int steps_told = 0;
    bool answered_inside = false;

private:
    const ScriptedUserInteraction& ui_;
    mutable qint64 now_ms_ = 0;
};

}  // namespace

// The opening's window lets events run while a step's statement holds the books' write lock. A
// backup's answer waiting then runs once the opening is over, and the time it shows is stored.
TEST(SettingsPageBackup, ABackupAnswerQueuedWhileTheBooksAreOpenedRunsAfterTheOpeningAndShowsTheTimeStored)
{
    TempDatabase temp(QStringLiteral("bookkeeping.db"));
    testing_support::generate_book(temp.db());
    // The kept totals are dropped so that the next opening has work to do and tells its steps.
    testing_support::drop_kept_totals(temp.db());
    QTemporaryDir folder;
    SettingsPage page(temp.shared(), nullptr);
    const SettingsPageDriver form(page);
    page.load_backup_settings();
    form.backup_location_input()->setText(folder.path());
    ScriptedUserInteraction ui;

    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    form.backup_checker()->wait_until_answered();  // the answer waits in the event queue
    {
        OpeningWatch opening(ui);
        // Opens the same file a second time while the page still holds its own store, and closes
        // it at once. What matters is what happens during the opening.
        open_mode_database(QStringLiteral("bookkeeping.db"), temp.folder(), nullptr, &opening)->close();
        // Guards the check after it: if no step was told, answered_inside would be false without
        // meaning anything.
        ASSERT_GT(opening.steps_told, 0);
        EXPECT_FALSE(opening.answered_inside) << ui.transcript().toStdString();
    }

    // Only now does the waiting answer run. With the opening over it can write the time, which the
    // message and the label then show exactly as it is stored.
    testing_support::finish_readings(form.backup_checker());
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    const QString stored = temp.db().get_app_setting(QStringLiteral("last_backup_time"));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Backup Successful")));
    EXPECT_TRUE(ui.calls().first().text.endsWith(QStringLiteral("\nTime: ") + stored)) << ui.transcript().toStdString();
    EXPECT_EQ(form.last_backup_label()->text(), QStringLiteral("Last backup: ") + stored);
}

// A backup killed at its rename leaves a whole copy of the books in the backup folder under a
// temporary name: the page's first load at start removes it, and nothing else there.
TEST(SettingsPageBackup, TheFirstLoadAtStartRemovesWhatABackupCutShortLeftBehind)
{
    ScopedDataHome home;
    QTemporaryDir folder;
    testing_support::store_app_setting(QStringLiteral("bookkeeping_demo.db"), QStringLiteral("backup_location"),
                                       folder.path());
    // A finished backup's name with six more characters and .part, and the journal SQLite may keep
    // beside such a file.
    const QStringList unfinished = {QStringLiteral("bookkeeping_demo_backup_20250131_174502.db.aB3dE9.part"),
                                    QStringLiteral("bookkeeping_demo_backup_20250131_174502.db.aB3dE9.part-journal")};
    // Each of these misses one mark of an unfinished backup: the first has no .part ending, the
    // second is not named like a backup, and the third starts with another name than the books.
    const QStringList kept = {QStringLiteral("bookkeeping_demo_backup_20250130_120000.db"), QStringLiteral("notes.part"),
                              QStringLiteral("photos_backup_20250131_174502.db.Qw12Er.part")};
    // The files have the same content, so the name alone decides what is removed.
    for (const QString& name : unfinished + kept)
        write_file(QDir(folder.path()).filePath(name), "copy of the books");
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<SettingsPage>(QStringLiteral("settings"));

    page->load_backup_settings();

    for (const QString& name : unfinished)
        EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(name))) << name.toStdString();
}

TEST_F(SettingsPageTest, ARestoreOfAFileThatIsNoDatabaseFailsAndTheBooksStayReadable)
{
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("backup.db"));
    write_file(fake, "just some text");
    db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Still Here'"));
    ScriptedUserInteraction ui;
    // A Yes to the question, so that the refusal comes from looking at the file and not from the
    // user's answer.
    ui.choose_open_path(fake).answer_yes();
    QTest::mouseClick(form.restore_btn(), Qt::LeftButton);

    const auto questions = ui.calls_of(Kind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().title, QStringLiteral("Confirm Restore"));
    EXPECT_TRUE(questions.first().warning_icon);
    EXPECT_EQ(questions.first().default_answer, UserInteraction::Answer::No);
    EXPECT_TRUE(questions.first().text.contains(QStringLiteral("Backup file: backup.db\n")));
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Restore Failed"),
                       QStringLiteral("Failed to restore database:\nBackup file is not a valid SQLite database")));
    // Asked through page->db and not through db(): even a failed restore leaves the page with a
    // newly opened store in place of the one it began with.
    EXPECT_EQ(company_value(*page->db, "business_name"), QStringLiteral("Still Here"));
    EXPECT_NE(page->db, temp.shared()) << "the page goes on with a store opened afresh";
}

TEST(SettingsPageRestore, ASuccessfulRestorePutsEveryPageOnTheNewStoreAndShowsTheRestoredCompany)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    window.show_page(QStringLiteral("settings"));
    auto* page = window.pages.get<SettingsPage>(QStringLiteral("settings"));
    const SettingsPageDriver form(*page);
    QTemporaryDir dir;
    const BackupResult backup = BackupRestoreService::backup_database(window.db->db_path(), dir.path());
    ASSERT_TRUE(backup.success) << backup.error.toStdString();
    {
        // The backup is given another company name after it was made, and the current books get a
        // third state below. The name on the screen then tells which file was read.
        DatabaseService copy(QFileInfo(backup.backup_path).fileName(), dir.path());
        copy.execute(QStringLiteral("UPDATE company_settings SET business_name = 'Restored Co'"));
    }
    window.db->execute(QStringLiteral("UPDATE company_settings SET business_name = 'Current Co'"));
    // This extra owner keeps the old store alive, so the test can still ask it afterwards whether
    // it was closed.
    const std::shared_ptr<DatabaseService> old_db = window.db;

    ui.choose_open_path(backup.backup_path).answer_yes();
    QTest::mouseClick(form.restore_btn(), Qt::LeftButton);
    ASSERT_TRUE(ui.saw(Kind::Information, QStringLiteral("Restore Successful"),
                       QStringLiteral("Database restored successfully from:\n") +
                           QFileInfo(backup.backup_path).fileName() +
                           QStringLiteral("\n\nPlease refresh the application to see the restored data.")))
        << ui.transcript().toStdString();
    EXPECT_NE(window.db, old_db);
    EXPECT_FALSE(old_db->is_open());
    // A page left on the old store would work on a closed database, so the window's pages are
    // checked one by one.
    for (const PageMap::Entry& entry : window.pages.entries())
        EXPECT_EQ(entry.second->db, window.db) << entry.first.toStdString();
    // The rate service refers to a database of its own accord and has to be moved too; the
    // addresses are compared, since equal content would not show it.
    EXPECT_EQ(&page->exchange_rate_service->db(), window.db.get());
    EXPECT_EQ(form.business_name_input()->text(), QStringLiteral("Restored Co"));
    EXPECT_EQ(drive(window).company_label()->text(), QStringLiteral("Restored Co"));
    // The books that were replaced are not thrown away: they stay in the same folder under a name
    // with .old_ in it.
    EXPECT_FALSE(QDir(QFileInfo(window.db->db_path()).path()).entryList({QStringLiteral("*.old_*")}).isEmpty());
}

TEST(SettingsPageRestore, ARestoredFileWithLoginOnAsksForALogin)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<SettingsPage>(QStringLiteral("settings"));
    QTemporaryDir dir;
    const BackupResult backup = BackupRestoreService::backup_database(window.db->db_path(), dir.path());
    ASSERT_TRUE(backup.success);
    {
        DatabaseService copy(QFileInfo(backup.backup_path).fileName(), dir.path());
        // Login is switched on in the backup alone, and its user exists just there. The window had
        // no login before, so the request can only come from the restored file.
        copy.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
        testing_support::add_user(copy, QStringLiteral("clerk"), QStringLiteral("s3cret-clerk"));
    }
    ScriptedLogin login;
    login.log_in(QStringLiteral("clerk"), QStringLiteral("s3cret-clerk"));
    ui.choose_open_path(backup.backup_path).answer_yes();
    page->manual_restore();

    ASSERT_EQ(login.asked_on().size(), 1);
    // The login is asked against the restored books at the window's path, where the clerk's
    // account now is.
    EXPECT_EQ(login.asked_on().first(), window.db->db_path());
    ASSERT_TRUE(window.current_user.has_value());
    EXPECT_EQ(window.current_user->value(QStringLiteral("username")).toString(), QStringLiteral("clerk"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Restore Successful")));
}

TEST(SettingsPageRestore, ThePackagedDemoDatabaseIsRefusedBeforeTheQuestion)
{
    PackagedLayout layout;
    testing_support::make_chart_database(layout.demo_db(), 60, QStringLiteral("demo"));
    auto demo = open_mode_database(QStringLiteral("bookkeeping_demo.db"), QFileInfo(layout.demo_db()).absolutePath());
    // The packaged file itself has to be the one opened, or the refusal below would concern
    // another database.
    ASSERT_EQ(demo->db_path(), layout.demo_db());
    SettingsPage page(demo, nullptr);
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.db"));
    testing_support::make_backup_database(backup, 60, QStringLiteral("backup"));
    ScriptedUserInteraction ui;
    // A valid backup is chosen but no answer is prepared, as no question is expected: the refusal
    // comes first.
    ui.choose_open_path(backup);
    page.manual_restore();
    EXPECT_TRUE(ui.calls_of(Kind::Question).isEmpty());
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Protected Demo Database"),
                       QStringLiteral("Cannot restore the demo database.\n\nThe demo database is protected")));
    // The store is closed before the label is read from the file, which must still say demo and
    // not backup.
    demo->close();
    EXPECT_EQ(testing_support::database_label(layout.demo_db()), QStringLiteral("demo"));
}

TEST(SettingsPageAccess, AReadOnlyUserChangesNothingButMayBackUp)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<SettingsPage>(QStringLiteral("settings"));
    const SettingsPageDriver form(*page);
    // The form and the currency table are filled before the role changes, so the clicks below
    // start from a page in normal use.
    page->load_company_settings();
    page->load_currencies();
    // Both parts are set: login is on in the settings and a user with the role Read Only is signed
    // in.
    window.db->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    window.current_user = QVariantMap{{QStringLiteral("id"), 9},
                                      {QStringLiteral("username"), QStringLiteral("viewer")},
                                      {QStringLiteral("role"), QStringLiteral("Read Only")}};
    const QString before = company_value(*window.db, "business_name");
    const int header_size = form.header_logo_size_spin()->value();

    // The name is changed ahead of the save, so a save that got through would be visible in the
    // books.
    replace_text(form.business_name_input(), QStringLiteral("Changed"));
    QTest::mouseClick(form.save_settings_btn(), Qt::LeftButton);
    QTest::mouseClick(form.browse_logo_btn(), Qt::LeftButton);
    QTest::mouseClick(form.add_currency_btn(), Qt::LeftButton);
    QTest::mouseClick(form.update_rates_btn(), Qt::LeftButton);
    QTest::mouseClick(form.save_backup_settings_btn(), Qt::LeftButton);
    QTest::mouseClick(form.restore_btn(), Qt::LeftButton);
    QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    QTest::mouseClick(form.clear_email_btn(), Qt::LeftButton);
    // Eight clicks, eight warnings. As the loop goes over calls of every kind, it also shows that
    // no file dialog and no question came before a refusal.
    EXPECT_EQ(ui.calls_of(Kind::Warning).size(), 8) << ui.transcript().toStdString();
    for (const auto& call : ui.calls())
        EXPECT_EQ(call.text, QStringLiteral("Your role is read-only.")) << ui.transcript().toStdString();
    EXPECT_EQ(company_value(*window.db, "business_name"), before);

    // No button is clicked for this one: changing the value must not bring the new size into the
    // settings.
    form.header_logo_size_spin()->setValue(header_size + 10);
    EXPECT_NE(window.db->get_app_setting(QStringLiteral("header_logo_size")), QString::number(header_size + 10));

    ui.clear();
    QTemporaryDir dir;
    form.backup_location_input()->setText(dir.path());
    // Backing up stays allowed for this role, although the settings that go with it could not be
    // saved. The folder is the one shown in the field, which need not be stored.
    QTest::mouseClick(form.backup_now_btn(), Qt::LeftButton);
    testing_support::finish_readings(form.backup_checker());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Backup Successful"))) << ui.transcript().toStdString();
}
