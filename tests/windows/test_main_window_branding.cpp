/*
 * Builds a real main window over a scoped data home for each test and checks its title block,
 * company header, zoom, user guide, copy, spelling check and About box. Most branding tests write
 * to the window's own database, call the matching load method, then read the widgets back through
 * the driver, since the labels are compared only after such a reload. Message boxes are answered
 * or recorded by a scripted interaction, the modal guide dialog is closed by a timer, and opened
 * web addresses are caught by a registered URL handler. The moc include at the end is there
 * because a class in this source file itself uses Q_OBJECT.
 */
#include "services/shell/startup_settings.h"
#include "services/shell/user_guide.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/main_window_driver.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/application_setup.h"
#include "windows/base_page.h"
#include "windows/main_window.h"
#include "windows/user_guide_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::PageCallLog;
using testing_support::recording_page_factory;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Stands in for the system's handler of the schemes it is registered for.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList& schemes) : schemes_(schemes)
    {
        // The handler method is looked up by its name at run time, so "open" has to match a slot
        // of this class that takes a QUrl.
        for (const QString& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override
    {
        // Handlers are registered for the whole process, so each scheme is given back here;
        // otherwise the registration would reach beyond the test that made it.
        for (const QString& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
public slots:
    // Runs in place of the desktop's browser when QDesktopServices::openUrl gets a registered
    // scheme, so a test can compare the exact address.
    void open(const QUrl& url) { urls.append(url); }

private:
    QStringList schemes_;
};

// Returns the guide file decoded as UTF-8, to compare with what the database stores. A file that
// can't be opened fails the test through EXPECT, because ASSERT can't be used in a function that
// returns a value; the result is then empty.
QString read_guide_file()
{
    QFile file(user_guide::guide_file_path());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// A page whose own selection wins over its fields.
class SelectingPage : public BasePage {
public:
    using BasePage::BasePage;
    // The answer is fixed and doesn't depend on any child widget, so a copied text equal to it can
    // only have come from the page itself.
    QString get_selected_text() const override { return QStringLiteral("chosen by the page"); }
};

class MainWindowBrandingTest : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_unique<MainWindow>(recording_page_factory(log)); }
    void TearDown() override
    {
        // The window goes first, then the style sheet. The sheet belongs to the application and
        // outlives the window, so a zoom left in it would carry over into the next test.
        window.reset();
        qApp->setStyleSheet(QString());
    }

    // Changes only the company row with the highest id. The assignments become part of the SQL
    // text, while the values fill its question marks in order, which is how binary logo data gets
    // in. Columns that aren't named keep what an earlier call stored.
    void set_company(const QString& assignments, const QVariantList& values = {})
    {
        window->db->execute(QStringLiteral("UPDATE company_settings SET ") + assignments +
                                QStringLiteral(" WHERE id = (SELECT MAX(id) FROM company_settings)"),
                            values);
    }

    // A blank page of the test's own, made current.
    QWidget* blank_page()
    {
        // The stack is the parent and so deletes the page along with the window; tests must not
        // delete it themselves.
        auto* page = new QWidget(drive(*window).stacked_widget());
        drive(*window).stacked_widget()->addWidget(page);
        // A stacked widget can only make current a page it already holds, so this has to follow
        // addWidget.
        drive(*window).stacked_widget()->setCurrentWidget(page);
        return page;
    }

    // Declared before the window so that it is set up first and destroyed last: the window's
    // database lives inside this data home. The log likewise outlives the window whose page
    // factory refers to it.
    ScopedDataHome data_home;
    PageCallLog log;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowBrandingTest, StartShowsTheAssetsBrandingAndTheCompanyName)
{
    EXPECT_EQ(window->windowTitle(), built_in_window_title());
    EXPECT_EQ(drive(*window).software_name_label()->text(), QStringLiteral("Corvella"));
    // isHidden reads the widget's own hidden flag, so the check doesn't depend on whether the
    // window is on screen, as isVisible would.
    EXPECT_FALSE(drive(*window).software_name_label()->isHidden());
    EXPECT_FALSE(drive(*window).software_icon_label()->isHidden());
    EXPECT_EQ(drive(*window).software_icon_label()->size(), QSize(36, 36));
    ASSERT_FALSE(drive(*window).software_icon_label()->pixmap(Qt::ReturnByValue).isNull());

    EXPECT_FALSE(drive(*window).developer_branding()->isHidden());
    EXPECT_EQ(drive(*window).developer_name_label()->text(), QStringLiteral("Quillon Brevan Ltd (Accountants)"));
    EXPECT_TRUE(drive(*window).developer_name_label()->toolTip().isEmpty());
    const QPixmap developer_logo = drive(*window).developer_logo()->pixmap(Qt::ReturnByValue);
    // A null pixmap has width and height 0 and would pass both limits below, so it has to be ruled
    // out first.
    ASSERT_FALSE(developer_logo.isNull());
    // The pixmap's width counts device pixels; dividing by the ratio gives the size as laid out.
    // At a ratio of 2, a logo 400 pixels wide comes to 200 and just fits.
    EXPECT_LE(developer_logo.width() / developer_logo.devicePixelRatio(), 200);
    EXPECT_LE(developer_logo.height() / developer_logo.devicePixelRatio(), 50);
    EXPECT_TRUE(drive(*window).developer_logo()->text().isEmpty());

    EXPECT_EQ(drive(*window).company_label()->text(), QStringLiteral("My Company"));
    EXPECT_FALSE(drive(*window).company_label()->isHidden());
    EXPECT_TRUE(drive(*window).company_logo_label()->isHidden());
}

TEST_F(MainWindowBrandingTest, StoredSettingsRestyleTheTitleBlock)
{
    DatabaseService& db = *window->db;
    // Stored sizes are held within bounds: 8 leads to a label of 20 by 20 here, and 500 further
    // down to one of 104 by 104.
    db.set_app_setting(QStringLiteral("software_icon_size"), QStringLiteral("8"));
    db.set_app_setting(QStringLiteral("software_top_bar_show_border"), QStringLiteral("no"));
    // The tags must vanish from the name, leaving "Harbour Books", and the label must be in plain
    // text format so that it never interprets markup itself.
    db.set_app_setting(QStringLiteral("software_name"), QStringLiteral("<b>Harbour</b> <i>Books</i>"));
    db.set_app_setting(QStringLiteral("app_title"), QStringLiteral("  Harbour Books  "));
    window->load_software_branding();
    EXPECT_EQ(drive(*window).software_icon_label()->size(), QSize(20, 20));
    EXPECT_TRUE(drive(*window).title_container()->styleSheet().contains(QStringLiteral("border-bottom: none")));
    EXPECT_EQ(drive(*window).software_name_label()->text(), QStringLiteral("Harbour Books"));
    EXPECT_EQ(drive(*window).software_name_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Harbour Books"));

    db.set_app_setting(QStringLiteral("software_icon_size"), QStringLiteral("500"));
    // Upper case on purpose: the border setting has to be recognised whatever its case, while "no"
    // above turned the border off.
    db.set_app_setting(QStringLiteral("software_top_bar_show_border"), QStringLiteral("TRUE"));
    // This stored title leads back to the built-in window title, even though a custom title was
    // showing just before.
    db.set_app_setting(QStringLiteral("app_title"), QStringLiteral("Corvella App"));
    window->load_software_branding();
    EXPECT_EQ(drive(*window).software_icon_label()->size(), QSize(104, 104));
    EXPECT_TRUE(drive(*window).title_container()->styleSheet().contains(QStringLiteral("border-bottom: 1px solid #34495e")));
    EXPECT_EQ(window->windowTitle(), built_in_window_title());
}

TEST_F(MainWindowBrandingTest, DeveloperNameOpensTheWebAddressWithHttpsInFront)
{
    // The javascript scheme is registered too, so that an attempt to open such an address would
    // show up in the list instead of going unnoticed.
    UrlRecorder recorder({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("javascript")});
    window->db->set_app_setting(QStringLiteral("developer_website"), QStringLiteral("quillon.example"));
    window->load_developer_branding();
    EXPECT_EQ(drive(*window).developer_name_label()->toolTip(), QStringLiteral("Visit quillon.example"));
    EXPECT_EQ(drive(*window).developer_logo()->toolTip(), QStringLiteral("Visit quillon.example"));

    QTest::mouseClick(drive(*window).developer_name_label(), Qt::LeftButton);
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://quillon.example"))});

    // Starts capturing after the first click, so the error message looked for below must come from
    // the second address.
    testing_support::ConsoleCapture console;
    window->db->set_app_setting(QStringLiteral("developer_website"), QStringLiteral("javascript:alert(1)"));
    window->load_developer_branding();
    QTest::mouseClick(drive(*window).developer_logo(), Qt::LeftButton);
    // Still the one address from the first click: the javascript address was reported on the
    // console and not opened.
    EXPECT_EQ(recorder.urls.size(), 1);
    EXPECT_TRUE(console.contains(QStringLiteral("Error opening website: ")));
}

TEST_F(MainWindowBrandingTest, TheWebAddressTooltipShowsTheStoredTextAsItIs)
{
    // What a tooltip shows: the toolkit takes text that looks like markup as rich text.
    const auto shown = [](const QString& tooltip) {
        // Mirrors the toolkit's own choice: plain text is shown unchanged, anything else is
        // rendered as HTML and read back as the user would see it.
        if (!Qt::mightBeRichText(tooltip))
            return tooltip;
        QTextDocument document;
        document.setHtml(tooltip);
        return document.toPlainText();
    };
    // Put into the tooltip unescaped, this would be rendered as "Visit quillon.example" with the
    // tags lost. Escaped, it renders back to the stored text, tags included.
    const QString stored = QStringLiteral("<b>quillon</b>.example");
    window->db->set_app_setting(QStringLiteral("developer_website"), stored);
    window->load_developer_branding();
    EXPECT_EQ(shown(drive(*window).developer_name_label()->toolTip()), QStringLiteral("Visit ") + stored);
    EXPECT_EQ(shown(drive(*window).developer_logo()->toolTip()), QStringLiteral("Visit ") + stored);
}

TEST_F(MainWindowBrandingTest, CompanyLogoFollowsTheCompanyRow)
{
    // The logo data is present but the header flag is 0, so the name must appear while the logo
    // stays hidden.
    set_company(QStringLiteral("business_name = 'Harbour Lane Bakery', logo_data = ?, show_logo_in_header = 0"),
                {testing_support::png_bytes(64, 64)});
    window->load_company_name();
    EXPECT_EQ(drive(*window).company_label()->text(), QStringLiteral("Harbour Lane Bakery"));
    EXPECT_TRUE(drive(*window).company_logo_label()->isHidden());

    // The logo data from the first update is still in the row, so turning the flag on is enough to
    // show it. The 64-pixel image goes into a label of 48 by 48.
    set_company(QStringLiteral("show_logo_in_header = 1, header_logo_size = 48"));
    window->load_company_name();
    EXPECT_FALSE(drive(*window).company_logo_label()->isHidden());
    EXPECT_EQ(drive(*window).company_logo_label()->size(), QSize(48, 48));
    EXPECT_FALSE(drive(*window).company_logo_label()->pixmap(Qt::ReturnByValue).isNull());

    // A web address is shown as a word and never fetched.
    set_company(QStringLiteral("logo_data = NULL, logo_path = 'https://example.com/logo.png'"));
    // The header flag is still 1, so the label stays visible; the null pixmap also shows that the
    // earlier image was dropped.
    window->load_company_name();
    EXPECT_FALSE(drive(*window).company_logo_label()->isHidden());
    EXPECT_EQ(drive(*window).company_logo_label()->text(), QStringLiteral("Logo"));
    EXPECT_TRUE(drive(*window).company_logo_label()->pixmap(Qt::ReturnByValue).isNull());

    set_company(QStringLiteral("business_name = ''"));
    window->load_company_name();
    EXPECT_TRUE(drive(*window).company_label()->isHidden());
}

TEST_F(MainWindowBrandingTest, ZoomStopsAtItsEndsAndResetEmptiesTheStyleSheet)
{
    // Gives zooming something to replace: the menu rules must be gone once a zoom level has been
    // applied.
    qApp->setStyleSheet(menu_style_sheet());
    // Level 10 is the normal one, as the reset below shows, and ten single steps lead from there
    // to 20. The eleventh checks that the level stays put.
    for (int step = 0; step < 11; ++step)
        window->zoom_in();
    EXPECT_EQ(window->zoom_level, 20);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QWidget { font-size: 18pt; }")));
    EXPECT_FALSE(qApp->styleSheet().contains(QStringLiteral("QMenu")));

    window->reset_zoom();
    EXPECT_EQ(window->zoom_level, 10);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    // Six single steps down from 10 would reach 4, so the last one has to be held at 5.
    for (int step = 0; step < 6; ++step)
        window->zoom_out();
    EXPECT_EQ(window->zoom_level, 5);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QWidget { font-size: 6pt; }")));

    // A page switch keeps the zoom.
    qApp->setStyleSheet(QString());
    // The sheet was emptied by hand just above while the zoom level stayed at 5, so the 6pt rule
    // can only return if switching pages applies the level again.
    window->show_page(QStringLiteral("banking"));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("6pt")));
}

TEST_F(MainWindowBrandingTest, ScaleWidgetFontsReachesFieldsTablesHeadersAndItems)
{
    QWidget* page = blank_page();
    auto* label = new QLabel(QStringLiteral("Label"), page);
    auto* table = new QTableWidget(1, 2, page);
    // Only this cell gets an item; item(0, 0) is null, so the scaling has to step over empty
    // cells. An item keeps its own font and doesn't report the table's, which is why it is checked
    // separately.
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("cell")));
    window->scale_widget_fonts(page, 15);
    EXPECT_EQ(page->font().pointSize(), 15);
    EXPECT_EQ(label->font().pointSize(), 15);
    EXPECT_EQ(table->font().pointSize(), 15);
    EXPECT_EQ(table->horizontalHeader()->font().pointSize(), 15);
    EXPECT_EQ(table->item(0, 1)->font().pointSize(), 15);
}

TEST_F(MainWindowBrandingTest, GuideFileIsImportedOnceAndShownInTheGuide)
{
    const QString file_text = read_guide_file();
    EXPECT_EQ(window->db->get_app_setting(QStringLiteral("user_guide_content")), file_text);
    EXPECT_EQ(window->db->get_app_setting(QStringLiteral("user_guide_title")), QStringLiteral("User Guide"));

    QString title;
    QString text;
    // Meant to run inside the guide dialog's modal event loop. It copies title and text out before
    // rejecting the dialog, which lets show_user_guide return.
    const auto read_and_close = [&title, &text] {
        if (auto* dialog = qobject_cast<UserGuideDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            text = dialog->browser()->toPlainText();
            dialog->reject();
        }
    };
    // Has to be queued before show_user_guide, because that call blocks until the dialog is
    // closed; queued afterwards, the timer would never get its turn.
    QTimer::singleShot(0, read_and_close);
    window->show_user_guide();
    EXPECT_EQ(title, QStringLiteral("User Guide"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("User Guide\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Getting started with your own books")));

    // Edited content must survive both an explicit import and the start of a new window over the
    // same data.
    window->db->set_app_setting(QStringLiteral("user_guide_content"), QStringLiteral("<p>Edited</p>"));
    window->load_default_user_guide_if_missing();
    // Destroys the old window before the new one is built. With the assignment alone, the new
    // window would be constructed while the old one still existed.
    window.reset();
    window = std::make_unique<MainWindow>(recording_page_factory(log));
    EXPECT_EQ(window->db->get_app_setting(QStringLiteral("user_guide_content")), QStringLiteral("<p>Edited</p>"));

    // Nothing stored: the built-in guide under the default title.
    window->db->set_app_setting(QStringLiteral("user_guide_content"), QString());
    // A title made only of blanks counts as missing, so the default title is expected below.
    window->db->set_app_setting(QStringLiteral("user_guide_title"), QStringLiteral("  "));
    QTimer::singleShot(0, read_and_close);
    window->show_user_guide();
    EXPECT_EQ(title, QStringLiteral("User Guide / Manual"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Corvella App - User Guide")));
}

TEST_F(MainWindowBrandingTest, TheOtherModesDatabaseGetsTheGuideFileAtTheFirstSwitch)
{
    // A first start stores the guide in the demo database only; the live one holds none yet.
    ASSERT_TRUE(window->db->db_path().contains(QStringLiteral("demo"), Qt::CaseInsensitive));
    ScriptedUserInteraction ui;
    // The reply has to be in place before toggle_mode runs, since the switch depends on a
    // confirmation.
    ui.answer_yes();
    window->toggle_mode();
    // The db member leads to the other database after the switch, so the path is checked first;
    // otherwise the lines below could be reading the demo guide again.
    ASSERT_FALSE(window->db->db_path().contains(QStringLiteral("demo"), Qt::CaseInsensitive)) << ui.transcript().toStdString();
    EXPECT_EQ(window->db->get_app_setting(QStringLiteral("user_guide_content")), read_guide_file());
    EXPECT_TRUE(window->get_user_guide_html().contains(QStringLiteral("Getting started with your own books")));
    EXPECT_FALSE(window->get_user_guide_html().contains(QStringLiteral("Corvella App - User Guide")));
}

TEST_F(MainWindowBrandingTest, CopyTakesThePageThenFieldsThenTableCells)
{
    QWidget* page = blank_page();
    // With nothing on the page to copy from, only the status message is checked.
    window->copy_selected_text();
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), QStringLiteral("No text selected"));

    auto* table = new QTableWidget(2, 2, page);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("A1")));
    table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("B2")));
    // The two cells lie in different rows and columns; they are copied top to bottom, joined by a
    // line break.
    table->item(0, 0)->setSelected(true);
    table->item(1, 1)->setSelected(true);
    window->copy_selected_text();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A1\nB2"));
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), QStringLiteral("Text copied to clipboard"));

    auto* edit = new QLineEdit(QStringLiteral("Harbour Lane"), page);
    // Selects the first seven characters, "Harbour". The table cells are still selected, so this
    // shows that a field wins over a table.
    edit->setSelection(0, 7);
    window->copy_selected_text();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Harbour"));

    auto* selecting = new SelectingPage(window->db, window.get());
    new QLineEdit(selecting);
    // addWidget hands the page over to the stack, which deletes it together with the window.
    drive(*window).stacked_widget()->addWidget(selecting);
    drive(*window).stacked_widget()->setCurrentWidget(selecting);
    window->copy_selected_text();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("chosen by the page"));
}

TEST_F(MainWindowBrandingTest, SpellingCheckListsUnknownWordsOfThePagesFields)
{
    ScriptedUserInteraction ui;
    QWidget* page = blank_page();
    auto* edit = new QLineEdit(QStringLiteral("The invoice was recieved"), page);
    auto* notes = new QTextEdit(page);
    notes->setPlainText(QStringLiteral("Paid in full, thank you"));
    window->check_spelling();
    // Stops the test here if no message was recorded, since first() needs a list that isn't empty.
    ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
    const ScriptedUserInteraction::Call warning = ui.messages().first();
    EXPECT_EQ(warning.kind, Kind::Warning);
    EXPECT_EQ(warning.title, QStringLiteral("Spell Check"));
    EXPECT_TRUE(warning.text.startsWith(QStringLiteral("Misspelled words found:\n\n• recieved → ")))
        << warning.text.toStdString();
    EXPECT_TRUE(warning.text.contains(QStringLiteral("received")));
    // The heading accounts for both line breaks, so a count of 2 means exactly one word is listed
    // and nothing from the notes field was reported.
    EXPECT_EQ(warning.text.count(QLatin1Char('\n')), 2);

    // Forgets the warning, so that the check below sees only the second run's message.
    ui.clear();
    edit->setText(QStringLiteral("The invoice was received"));
    window->check_spelling();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Spell Check"), QStringLiteral("No spelling errors found!")))
        << ui.transcript().toStdString();
}

TEST_F(MainWindowBrandingTest, AboutNamesTheProgramAndItsFeatures)
{
    ScriptedUserInteraction ui;
    window->show_about();
    ASSERT_EQ(ui.messages().size(), 1);
    const QStringList lines = ui.messages().first().text.split(QLatin1Char('\n'));
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("About"));
    // Must hold before lines are picked by index. The second line isn't compared; mid(2) covers
    // the ten that follow it.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("Corvella App"));
    EXPECT_EQ(lines.mid(2),
              (QStringList{"For UK Ltd Companies", "", "Features:", "- Dashboard", "- Banking", "- Chart of Accounts",
                           "- Journal Entries", "- Sales Ledger", "- Purchase Ledger", "- Reports"}));
}

}  // namespace

#include "test_main_window_branding.moc"
