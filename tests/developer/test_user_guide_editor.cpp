// The user guide editor: the HTML its inserts build, loading and storing the guide, the two
// editing modes and the file exchange.
#include "services/developer/guide_editor.h"
#include "services/shell/user_guide.h"
#include "storage/database.h"
#include "support/developer_page_driver.h"
#include "support/fixtures.h"
#include "support/modal_dialogs.h"
#include "support/scripted_user_interaction.h"
#include "support/tab_widgets.h"
#include "windows/developer/branding_tab.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/guide_dialogs.h"
#include "windows/developer/user_guide_tab.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::ModalDialogDriver;
using testing_support::ScriptedUserInteraction;
using testing_support::TempDatabase;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// These builders need neither page nor database, so they are called directly with literals. Nearly
// every expectation is a whole string, which makes attribute order, spacing and the trailing " />"
// part of what callers get; the code mode tests further down expect the same markup back from the
// editor.
TEST(GuideEditorHtml, ImagesLinksAndTablesAreBuiltAsTheEditorInsertsThem)
{
    using namespace guide_editor;
    // The media type follows the file suffix whatever its case, and "jpg" is written as "jpeg".
    // The two bytes "ab" encode to "YWI=", with one padding sign.
    EXPECT_TRUE(image_data_uri("/x/Photo.JPG", "ab").startsWith("data:image/jpeg;base64,YWI="));
    // A path without a suffix falls back to PNG.
    EXPECT_EQ(image_data_uri("/x/picture", "ab"), QStringLiteral("data:image/png;base64,YWI="));
    // Empty bytes still give a well-formed prefix with nothing after the comma.
    EXPECT_EQ(image_data_uri("/x/a.WebP", ""), QStringLiteral("data:image/webp;base64,"));

    struct Size {
        int width, height;
        QString style;
    };
    // Zero means "not given". With one side given the other is "auto", which keeps the
    // proportions; with neither, the picture keeps its own size but is held to the width of the
    // page.
    const Size sizes[] = {{300, 0, "width: 300px; height: auto;"},
                          {0, 120, "height: 120px; width: auto;"},
                          {300, 120, "width: 300px; height: 120px;"},
                          {0, 0, "max-width: 100%; height: auto;"}};
    for (const Size& s : sizes)
        EXPECT_EQ(image_style(s.width, s.height), s.style);
    EXPECT_EQ(image_html("https://e.org/a.png", "", 0, 0, "e.org"),
              QStringLiteral("<a href=\"https://e.org\"><img src=\"https://e.org/a.png\" alt=\"Image\" "
                             "style=\"max-width: 100%; height: auto;\" /></a>"));

    EXPECT_EQ(link_html("example.org", "Home"),
              QStringLiteral("<a href=\"https://example.org\" style=\"font-size: inherit; font-weight: inherit;\">Home</a>"));
    EXPECT_EQ(link_html("http://example.org", "x"),
              QStringLiteral("<a href=\"http://example.org\" style=\"font-size: inherit; font-weight: inherit;\">x</a>"));
    // Empty text becomes "Link", so the anchor never ends up with nothing to click; the heading
    // wraps the anchor, not the other way round.
    EXPECT_EQ(heading_link_html("example.org", ""),
              QStringLiteral("<h1><a href=\"https://example.org\" style=\"font-size: inherit; font-weight: inherit;\">"
                             "Link</a></h1>"));

    struct Table {
        int rows, columns;
        bool header;
        int header_cells, body_rows;
    };
    // The header row is taken out of the row count: 3 x 3 with a header gives 3 header cells and 2
    // body rows, so 6 cells. One row with a header leaves no body rows at all, yet the tbody
    // element must still be there. Without a header the same 3 x 3 gives 3 body rows and 9 cells.
    const Table tables[] = {{3, 3, true, 3, 2}, {1, 2, true, 2, 0}, {3, 3, false, 0, 3}};
    for (const Table& t : tables) {
        const QString html = table_html(t.rows, t.columns, t.header);
        // The space after "<th" keeps "<thead>" out of the count.
        EXPECT_EQ(html.count("<th "), t.header_cells) << html.toStdString();
        EXPECT_EQ(html.count("<tr>"), t.body_rows + (t.header ? 1 : 0)) << html.toStdString();
        EXPECT_EQ(html.count("<td "), t.body_rows * t.columns) << html.toStdString();
        EXPECT_TRUE(html.contains("<tbody>")) << html.toStdString();
        // No whitespace may stand between two tags, so the table is one unbroken run of markup.
        EXPECT_FALSE(html.contains(QRegularExpression(">\\s+<"))) << html.toStdString();
    }
    EXPECT_TRUE(table_html(2, 1, true).startsWith(
        "<table border=\"1\" style=\"border-collapse: collapse; width: 100%;\"><thead><tr>"
        "<th style=\"padding: 8px; background-color: #f0f0f0;\">Header</th></tr></thead><tbody><tr>"
        "<td style=\"padding: 8px;\">Cell</td></tr></tbody></table>"));
}

// A body is cut out only when both its opening and its closing tag are found, in any letter case
// and with attributes allowed. Anything else comes back whole, and in both cases the ends are
// trimmed. The third case has no closing tag, so its "<body>" stays in the result; loading a file
// further down relies on the same rule.
TEST(GuideEditorHtml, TheBodyIsTakenFromWholeDocumentsOnly)
{
    using guide_editor::body_or_all;
    EXPECT_EQ(body_or_all("<html><BODY class=\"x\">\n <p>Hi</p>\n</Body></html>"), QStringLiteral("<p>Hi</p>"));
    EXPECT_EQ(body_or_all("  <p>fragment</p> "), QStringLiteral("<p>fragment</p>"));
    EXPECT_EQ(body_or_all(" <body><p>open</p> "), QStringLiteral("<body><p>open</p>"));
}

// Each test gets a fresh temporary database, a script that answers and records message boxes and
// file dialogs, and a page opened on the User Guide tab. Tests press the real buttons by caption,
// then check the editors, the recorded messages and the settings table. The guide is already in
// the editors when SetUp ends, so a test that changes the stored settings has to load them again
// itself.
class UserGuideTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = std::make_unique<DeveloperPage>(temp.shared(), nullptr);
        // The deferred first loads run now, not in the middle of a dialog's event loop.
        page->branding_load_timer->stop();
        page->visual_period_timer->stop();
        // Stopping the timer cancelled this load, so it is called by hand. The visual check's
        // period is merely cancelled, as no test here reads it.
        page->branding_tab().load_branding_settings();
        testing_support::show_tab(drive(*page).tabs(), QStringLiteral("User Guide"));
    }
    QString stored(const char* key) { return temp.db().get_app_setting(QString::fromLatin1(key)); }
    bool has_key(const char* key)
    {
        // Asks for the row, not its value, so a setting stored as empty text still counts as
        // present.
        return !temp.db().query("SELECT 1 FROM app_settings WHERE setting_key = ?", {QString::fromLatin1(key)}).isEmpty();
    }
    QPushButton* button(const QString& text)
    {
        // Searches the whole page, other tabs included, and takes the first exact match. The mode
        // button changes its caption, so "📝 Code Mode" can be found only while the rich editor is
        // showing.
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    void click(const QString& text) { QTest::mouseClick(button(text), Qt::LeftButton); }
    void retype_title(const QString& title)
    {
        drive(page->user_guide_tab()).user_guide_title_input()->clear();
        QTest::keyClicks(drive(page->user_guide_tab()).user_guide_title_input(), title);
    }

    // Members are destroyed in reverse order, so the page goes first, while the database it was
    // given still exists. Keep it last.
    TempDatabase temp;
    ScriptedUserInteraction ui;
    std::unique_ptr<DeveloperPage> page;
};

TEST_F(UserGuideTabTest, NothingStoredShowsTheBuiltInGuideAndWritesNothing)
{
    EXPECT_EQ(drive(page->user_guide_tab()).user_guide_title_input()->text(), QStringLiteral("User Guide"));
    // The expected text is derived from the built-in document itself, so rewording the guide does
    // not break this line.
    EXPECT_EQ(drive(page->user_guide_tab()).user_guide_html_input()->toPlainText(), guide_editor::body_or_all(user_guide::built_in_html()));
    EXPECT_TRUE(drive(page->user_guide_tab()).user_guide_content_input()->toPlainText().startsWith("Corvella App - User Guide"));
    // Merely opening the tab must not turn the default into a stored guide.
    EXPECT_FALSE(has_key("user_guide_title"));
    EXPECT_FALSE(has_key("user_guide_content"));
}

TEST_F(UserGuideTabTest, AStoredDocumentLoadsAsItsBodyAndSavesAsThatFragment)
{
    temp.db().set_app_setting("user_guide_title", "Help");
    temp.db().set_app_setting("user_guide_content", "<html><head><title>t</title></head><BODY>\n<p>Stored</p>\n</body></html>");
    // SetUp has already filled the tab, so rows written after it show only once loaded again.
    page->user_guide_tab().load_user_guide();
    EXPECT_EQ(drive(page->user_guide_tab()).user_guide_title_input()->text(), QStringLiteral("Help"));
    EXPECT_EQ(drive(page->user_guide_tab()).user_guide_html_input()->toPlainText(), QStringLiteral("<p>Stored</p>"));

    // Saved from the rich editor: its own markup of that body, never a whole document again.
    click(QStringLiteral("💾 Save User Guide"));
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "User guide saved successfully!")) << ui.transcript().toStdString();
    const QString saved = stored("user_guide_content");
    // Only the end is compared, because the rich editor puts attributes of its own into the
    // opening paragraph tag.
    EXPECT_TRUE(saved.endsWith(">Stored</p>")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("<body", Qt::CaseInsensitive) || saved.contains("<html", Qt::CaseInsensitive));
    EXPECT_FALSE(saved.contains("<title>"));
}

TEST_F(UserGuideTabTest, SaveRefusesBlanksAndPreviewStoresTheDefaultTitle)
{
    // Three spaces count as no title: Save warns and stops before either key is written.
    retype_title(QStringLiteral("   "));
    click(QStringLiteral("💾 Save User Guide"));
    EXPECT_TRUE(ui.saw(Kind::Warning, "Warning", "Please enter a title for the user guide."));
    EXPECT_FALSE(has_key("user_guide_title"));
    EXPECT_FALSE(has_key("user_guide_content"));

    // Preview treats the same blank title differently: it puts in the default and stores title and
    // content without a warning.
    click(QStringLiteral("👁️ Preview"));
    EXPECT_EQ(stored("user_guide_title"), QStringLiteral("User Guide"));
    EXPECT_FALSE(stored("user_guide_content").contains("<body", Qt::CaseInsensitive));
    EXPECT_TRUE(stored("user_guide_content").contains("Corvella App - User Guide"));

    retype_title(QStringLiteral("Manual"));
    click(QStringLiteral("📝 Code Mode"));
    // In code mode Save and Preview read this pane, so whitespace here is a guide without content
    // even though the title is now valid.
    drive(page->user_guide_tab()).user_guide_html_input()->setPlainText("  \n ");
    click(QStringLiteral("💾 Save User Guide"));
    EXPECT_TRUE(ui.saw(Kind::Warning, "Warning", "Please enter content for the user guide."));
    click(QStringLiteral("👁️ Preview"));
    EXPECT_TRUE(ui.saw(Kind::Warning, "Preview", "Add some content first."));
    // "Manual" was typed but both refusals came before any write, so the title from the first
    // preview is still the stored one.
    EXPECT_EQ(stored("user_guide_title"), QStringLiteral("User Guide"));
}

TEST_F(UserGuideTabTest, CodeModeDisablesFormattingAndInsertsHtmlAsText)
{
    click(QStringLiteral("📝 Code Mode"));
    EXPECT_EQ(drive(page->user_guide_tab()).code_mode_btn()->text(), QStringLiteral("👁️ WYSIWYG Mode"));
    // These buttons format rich text and have nothing to act on in plain HTML source; the table
    // insert builds markup, so it stays enabled.
    for (const char* text : {"B", "I", "U", "H1", "H2", "H3", "• List", "1. List"})
        EXPECT_FALSE(button(QString::fromUtf8(text))->isEnabled()) << text;
    EXPECT_TRUE(button("📊 Table")->isEnabled());

    drive(page->user_guide_tab()).user_guide_html_input()->setPlainText("<p>A</p>XX<p>B</p>");
    QTextCursor cursor = drive(page->user_guide_tab()).user_guide_html_input()->textCursor();
    // "<p>A</p>" is 8 characters long, so positions 8 to 10 select exactly "XX", which the insert
    // has to replace.
    cursor.setPosition(8);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    drive(page->user_guide_tab()).user_guide_html_input()->setTextCursor(cursor);
    // The driver is set up before the click, because the click does not return until the modal
    // dialog has been closed.
    ModalDialogDriver<GuideTableDialog> table([](GuideTableDialog& dialog) {
        drive(dialog).rows_spin()->setValue(1);
        drive(dialog).columns_spin()->setValue(1);
        // With the header left on, a single row would be all header and the body would hold no
        // cell.
        drive(dialog).header_check()->setChecked(false);
        dialog.accept();
    });
    click(QStringLiteral("📊 Table"));
    EXPECT_TRUE(table.ran());
    EXPECT_EQ(drive(page->user_guide_tab()).user_guide_html_input()->toPlainText(),
              QStringLiteral("<p>A</p><table border=\"1\" style=\"border-collapse: collapse; width: 100%;\"><tbody><tr>"
                             "<td style=\"padding: 8px;\">Cell</td></tr></tbody></table><p>B</p>"));

    // A link with neither text nor selection shows the address as typed.
    drive(page->user_guide_tab()).user_guide_html_input()->setPlainText(QString());
    // Only the address is filled in. It serves as the visible text just as typed, while the href
    // gains the scheme; the word "Link" is not used here.
    ModalDialogDriver<GuideLinkDialog> link([](GuideLinkDialog& dialog) {
        QTest::keyClicks(drive(dialog).url_input(), "example.org");
        dialog.accept();
    });
    click(QStringLiteral("🔗 Link"));
    EXPECT_EQ(drive(page->user_guide_tab()).user_guide_html_input()->toPlainText(),
              QStringLiteral("<a href=\"https://example.org\" style=\"font-size: inherit; font-weight: inherit;\">"
                             "example.org</a>"));

    click(QStringLiteral("👁️ WYSIWYG Mode"));
    EXPECT_TRUE(button("B")->isEnabled());
    // isVisibleTo() asks whether the editor would show if the page did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(drive(page->user_guide_tab()).user_guide_content_input()->isVisibleTo(page.get()));
    EXPECT_FALSE(drive(page->user_guide_tab()).user_guide_html_input()->isVisibleTo(page.get()));
}

TEST_F(UserGuideTabTest, AnImageFileIsEmbeddedWithItsSize)
{
    QTemporaryDir dir;
    QFile image(dir.filePath("shot.JPG"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("jpegbytes");
    // Closing flushes the bytes to disk before the dialog's file is read.
    image.close();
    click(QStringLiteral("📝 Code Mode"));
    drive(page->user_guide_tab()).user_guide_html_input()->setPlainText(QString());
    ModalDialogDriver<GuideImageDialog> driver([&](GuideImageDialog& dialog) {
        drive(dialog).path_input()->setText(image.fileName());
        // The height is left alone, so the style comes out as in the 300 by 0 case above, and the
        // upper-case suffix still gives image/jpeg.
        drive(dialog).width_spin()->setValue(300);
        dialog.accept();
    });
    click(QStringLiteral("🖼️ Image"));
    EXPECT_EQ(drive(page->user_guide_tab()).user_guide_html_input()->toPlainText(),
              QStringLiteral("<img src=\"data:image/jpeg;base64,%1\" alt=\"Image\" style=\"width: 300px; height: auto;\" />")
                  .arg(QString::fromLatin1(QByteArray("jpegbytes").toBase64())));

    // The folder exists but the file does not: accepting the dialog ends in a warning.
    ModalDialogDriver<GuideImageDialog> missing([&](GuideImageDialog& dialog) {
        drive(dialog).path_input()->setText(dir.filePath("gone.png"));
        dialog.accept();
    });
    click(QStringLiteral("🖼️ Image"));
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "File not found:\n"));
}

// Saving to a file writes the editor's text untouched, while loading passes it through the body
// rule and trims it. Both work on the editor alone and leave the stored guide as it was.
TEST_F(UserGuideTabTest, FilesAreExchangedAsTheVisibleEditorHoldsThem)
{
    QTemporaryDir dir;
    click(QStringLiteral("📝 Code Mode"));
    drive(page->user_guide_tab()).user_guide_html_input()->setPlainText("  <p>Kept as typed</p>\n");
    const QString out = dir.filePath("guide.html");
    // The answer to the file dialog has to be in place before the click that opens it.
    ui.choose_save_path(out);
    click(QStringLiteral("💾 Save to File"));
    QFile written(out);
    // Opened without text translation, so a changed line ending would show up too.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("  <p>Kept as typed</p>\n"));
    EXPECT_TRUE(ui.saw(Kind::Information, "Saved", "Content saved to:\n" + out));

    const QString in = dir.filePath("open.html");
    QFile source(in);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // There is no closing tag, so the body is not cut out: the text loses its outer line breaks
    // and keeps "<body>".
    source.write("\n<body><p>No end</p>\n");
    source.close();
    ui.choose_open_path(in);
    click(QStringLiteral("📂 Load from File"));
    EXPECT_EQ(drive(page->user_guide_tab()).user_guide_html_input()->toPlainText(), QStringLiteral("<body><p>No end</p>"));
    // The loaded message gives the bare file name, the saved one the full path.
    EXPECT_TRUE(ui.saw(Kind::Information, "Loaded", "Content loaded from:\nopen.html"));
    EXPECT_FALSE(temp.db().query("SELECT 1 FROM app_settings WHERE setting_key LIKE 'user_guide%'").size() > 0);
}

}  // namespace
