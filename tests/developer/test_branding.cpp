// The branding tab: what a Save writes to the open and the demo database, the immediate layout
// writes, the load that writes nothing, the pictures and the PNG to ICO conversion.
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "services/developer/branding_settings.h"
#include "storage/database.h"
#include "support/developer_page_driver.h"
#include "support/fixtures.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/developer/branding_tab.h"
#include "windows/developer/developer_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// open_mode_database takes the file name and its folder separately, so the full path is split
// here.
std::shared_ptr<DatabaseService> open_at(const QString& path)
{
    return open_mode_database(QFileInfo(path).fileName(), QFileInfo(path).absolutePath());
}

// The marker "<missing>" keeps an absent row apart from a stored empty value, which lets tests
// assert that a key was never written.
QString setting(DatabaseService& db, const QString& key)
{
    const Records rows = db.query("SELECT setting_value FROM app_settings WHERE setting_key = ?", {key});
    return rows.isEmpty() ? QStringLiteral("<missing>") : rows.first().value("setting_value").toString();
}

// Counts every write of a settings row.
void log_setting_writes(DatabaseService& db)
{
    // The triggers fire even when an update stores the value already there, so rewriting an
    // unchanged setting is logged too. Writes made before this call are not logged, and a second
    // call on the same database fails because the table exists.
    db.execute("CREATE TABLE setting_writes (setting_key TEXT)");
    db.execute("CREATE TRIGGER log_insert AFTER INSERT ON app_settings BEGIN "
               "INSERT INTO setting_writes VALUES (NEW.setting_key); END");
    db.execute("CREATE TRIGGER log_update AFTER UPDATE ON app_settings BEGIN "
               "INSERT INTO setting_writes VALUES (NEW.setting_key); END");
}

QStringList setting_writes(DatabaseService& db)
{
    QStringList keys;
    // Rows come back in the order they were written, so tests can compare the sequence of keys as
    // well as the set.
    for (const Record& row : db.query("SELECT setting_key FROM setting_writes ORDER BY rowid"))
        keys << row.value("setting_key").toString();
    return keys;
}

QString write_png(const QString& path, int size)
{
    // The format is named in save(), so the file is a PNG whatever the case of its suffix. EXPECT
    // is used because ASSERT cannot return from a function that has a result. The path is returned
    // so the call can be nested in choose_open_path().
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor("#336699"));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// A developer page on the live database, with a demo database beside it.
class BrandingTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo = open_at(_get_demo_db_path());
        live = open_at(_get_live_db_path());
        page = std::make_unique<DeveloperPage>(live, nullptr);
        // Stopped timers cannot fire in the middle of a test and change fields or log writes. The
        // load is called directly instead, so the form is filled before the test body starts.
        page->branding_load_timer->stop();
        page->visual_period_timer->stop();
        page->branding_tab().load_branding_settings();
    }
    void click(const QString& text)
    {
        // Takes the first button whose text matches exactly, icon character included. When there
        // is none the test is marked failed but goes on.
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (b->text() == text) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // Members are destroyed in reverse order: the page first, then the database handles, and
    // `home` last, so nothing using the data folders outlives it.
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    QTemporaryDir pictures;
    std::shared_ptr<DatabaseService> demo;
    std::shared_ptr<DatabaseService> live;
    std::unique_ptr<DeveloperPage> page;
};

TEST_F(BrandingTabTest, ALiveSaveWritesEveryKeyThereAndOnlyNamesAndPicturesToTheDemo)
{
    // Read before the save, because the check further down is that the demo keeps whatever it had,
    // not that it holds a particular value.
    const QString demo_font_size = setting(*demo, "software_name_font_size");
    // The spaces around the name and the website are deliberate: the stored values are expected
    // without them.
    drive(page->branding_tab()).software_name_input()->setText("  Ledgerly ");
    drive(page->branding_tab()).app_title_input()->setText("Ledgerly Books");
    drive(page->branding_tab()).software_name_font_size_spin()->setValue(22);
    drive(page->branding_tab()).developer_name_input()->setText("Quill & Co");
    drive(page->branding_tab()).website_url_input()->setText(" example.org ");

    // The scripted answer has to be set before browsing, since the browse call asks for the path
    // straight away.
    ui.choose_open_path(write_png(pictures.filePath("icon.png"), 48));
    page->branding_tab().browse_software_icon();
    ui.choose_open_path(write_png(pictures.filePath("mark.PNG"), 60));
    page->branding_tab().browse_logo();
    const QString icon_copy = QDir(get_product_root_dir()).filePath("icons/icon.png");
    // The logo copy gets a fixed base name and keeps the suffix as picked, case included: mark.PNG
    // becomes developer_logo.PNG.
    const QString logo_copy = QDir(get_product_root_dir()).filePath("logos/developer_logo.PNG");
    EXPECT_EQ(drive(page->branding_tab()).software_icon_path_input()->text(), icon_copy);
    EXPECT_EQ(drive(page->branding_tab()).logo_path_input()->text(), logo_copy);
    // An empty text means the placeholder "No icon" is gone from the preview.
    EXPECT_TRUE(drive(page->branding_tab()).software_icon_preview()->text().isEmpty());

    ui.choose_color("#AABBCC");
    page->branding_tab().pick_software_top_bar_color();
    // The picked #AABBCC is shown, and later stored, in lower case.
    EXPECT_EQ(drive(page->branding_tab()).software_top_bar_color_input()->text(), QStringLiteral("#aabbcc"));
    EXPECT_EQ(ui.calls_of(Kind::Color).first().start_path, QStringLiteral("#2c3e50"));

    click(QStringLiteral("💾 Save Branding Settings"));
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Branding settings saved successfully!")) << ui.transcript().toStdString();

    struct Key {
        const char* key;
        QString value;
    };
    const Key live_keys[] = {{"software_name", "Ledgerly"},
                             {"app_title", "Ledgerly Books"},
                             {"software_icon_path", icon_copy},
                             {"software_icon_size", "32"},
                             {"software_name_font_size", "22"},
                             {"software_top_bar_color", "#aabbcc"},
                             {"software_top_bar_show_border", "True"},
                             {"software_logo_alignment", "center"},
                             {"software_name_alignment", "center"},
                             {"software_top_padding", "5"},
                             {"software_logo_name_spacing", "4"},
                             {"software_name_color", "#95a5a6"},
                             {"developer_name", "Quill & Co"},
                             {"developer_website", "https://example.org"},
                             {"developer_logo_path", logo_copy}};
    for (const Key& k : live_keys)
        EXPECT_EQ(setting(*live, k.key), k.value) << k.key;
    // Empty colour fields and the empty application icon write nothing.
    EXPECT_EQ(setting(*live, "developer_branding_color"), QStringLiteral("<missing>"));
    EXPECT_EQ(setting(*live, "app_icon_path"), QStringLiteral("<missing>"));

    EXPECT_EQ(setting(*demo, "software_name"), QStringLiteral("Ledgerly"));
    EXPECT_EQ(setting(*demo, "developer_name"), QStringLiteral("Quill & Co"));
    EXPECT_EQ(setting(*demo, "developer_website"), QStringLiteral("https://example.org"));
    // The live database now holds 22, so an unchanged value here shows that the font size stayed
    // out of the demo.
    EXPECT_EQ(setting(*demo, "software_name_font_size"), demo_font_size);
    EXPECT_EQ(setting(*demo, "software_top_bar_color"), QStringLiteral("<missing>"));
    QFile icon(icon_copy);
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    // The demo receives the picture itself, byte for byte the same as the copied file, while the
    // live database keeps only the path and no blob.
    EXPECT_EQ(demo->get_branding_blob("software_icon"), icon.readAll());
    EXPECT_FALSE(demo->get_branding_blob("developer_logo").isEmpty());
    EXPECT_TRUE(live->get_branding_blob("software_icon").isEmpty());
}

TEST_F(BrandingTabTest, LoadingWritesNothingAndShowsTheStoredLayout)
{
    // Each value tries a different rule of the load: alignments match in any case, "40.5" is not a
    // whole number and gives 32, and an empty title falls back to the default one. The two missing
    // pictures differ: the logo path is cleared, while the icon path is trimmed and kept with "No
    // icon" as its preview.
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"software_logo_alignment", "left"},
                                     {"software_name_alignment", "RIGHT"},
                                     {"software_top_padding", "12"},
                                     {"software_logo_name_spacing", "9"},
                                     {"software_icon_size", "40.5"},
                                     {"app_title", ""},
                                     {"developer_logo_path", "/nowhere/logo.png"},
                                     {"software_icon_path", " /nowhere/icon.png "}})
        live->set_app_setting(key, value);
    // Installed after the values above are stored, so only writes made by the load can appear in
    // the log.
    log_setting_writes(*live);
    page->branding_tab().load_branding_settings();
    EXPECT_EQ(drive(page->branding_tab()).logo_alignment_combo()->currentText(), QStringLiteral("Left"));
    EXPECT_EQ(drive(page->branding_tab()).name_alignment_combo()->currentText(), QStringLiteral("Right"));
    EXPECT_EQ(drive(page->branding_tab()).top_padding_spin()->value(), 12);
    EXPECT_EQ(drive(page->branding_tab()).logo_name_spacing_spin()->value(), 9);
    EXPECT_EQ(drive(page->branding_tab()).software_icon_size_spin()->value(), 32);
    EXPECT_EQ(drive(page->branding_tab()).app_title_input()->text(), QStringLiteral("Corvella App"));
    EXPECT_TRUE(drive(page->branding_tab()).logo_path_input()->text().isEmpty());
    EXPECT_EQ(drive(page->branding_tab()).software_icon_path_input()->text(), QStringLiteral("/nowhere/icon.png"));
    EXPECT_EQ(drive(page->branding_tab()).software_icon_preview()->text(), QStringLiteral("No icon"));
    // Filling the size and layout controls must not set off the immediate writes that user changes
    // cause; one stray write would put its key in this list.
    EXPECT_TRUE(setting_writes(*live).isEmpty()) << setting_writes(*live).join(", ").toStdString();
}

TEST_F(BrandingTabTest, IconSizeAndLayoutChangesAreWrittenAtOnce)
{
    log_setting_writes(*live);
    // Gives the key presses a known start. The log is then cleared so that only the presses are
    // counted.
    drive(page->branding_tab()).software_icon_size_spin()->setValue(39);
    live->execute("DELETE FROM setting_writes");
    drive(page->branding_tab()).software_icon_size_spin()->setFocus();
    // Each press raises the size by one and is written by itself: 39 becomes 40, 41 and 42, giving
    // three log rows and a stored 42.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(drive(page->branding_tab()).software_icon_size_spin(), Qt::Key_Up);
    EXPECT_EQ(setting_writes(*live), QStringList({"software_icon_size", "software_icon_size", "software_icon_size"}));
    EXPECT_EQ(setting(*live, "software_icon_size"), QStringLiteral("42"));

    live->execute("DELETE FROM setting_writes");
    // Changing one layout control writes all five layout keys, in this order. The icon size is not
    // among them.
    drive(page->branding_tab()).name_alignment_combo()->setCurrentText("Right");
    EXPECT_EQ(setting_writes(*live), QStringList({"software_logo_alignment", "software_name_alignment",
                                                  "software_top_padding", "software_logo_name_spacing",
                                                  "software_name_color"}));
    EXPECT_EQ(setting(*live, "software_name_alignment"), QStringLiteral("right"));

    // A picked name colour is a layout change; a cancelled dialog changes nothing.
    live->execute("DELETE FROM setting_writes");
    // The cancelled dialog comes first, while the log is empty, so any write it caused would show.
    ui.cancel_color_dialog();
    page->branding_tab().pick_software_name_color();
    EXPECT_TRUE(setting_writes(*live).isEmpty());
    ui.choose_color("#102030");
    page->branding_tab().pick_software_name_color();
    EXPECT_EQ(setting(*live, "software_name_color"), QStringLiteral("#102030"));
    // The immediate writes go to the open database alone; the demo has no such row.
    EXPECT_EQ(setting(*demo, "software_name_color"), QStringLiteral("<missing>"));
}

TEST_F(BrandingTabTest, APngApplicationIconBecomesAnIcoFile)
{
    // The picture is wider than 256 pixels, the largest size an ICO image can have, so it has to
    // be scaled down. The upper-case suffix checks that PNG files are recognised in any case.
    ui.choose_open_path(write_png(pictures.filePath("App.PNG"), 300));
    page->branding_tab().browse_app_icon();
    const QString target = QDir(get_product_root_dir()).filePath("icons/app_icon.ico");
    EXPECT_EQ(drive(page->branding_tab()).app_icon_path_input()->text(), target);
    EXPECT_TRUE(ui.saw(Kind::Information, "Icon Selected", "Application icon selected:\napp_icon.ico\n\n"));
    QImageReader reader(target, "ico");
    const QImage read_back = reader.read();
    ASSERT_FALSE(read_back.isNull()) << reader.errorString().toStdString();
    EXPECT_LE(read_back.width(), 256);

    // Any other file is copied as it is.
    QFile jpeg(pictures.filePath("photo.jpg"));
    // The bytes are no picture at all, so this passes only if the file is copied without being
    // decoded. It lands on the same target name and has to replace the icon written above.
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    jpeg.write("not really a jpeg");
    // Closing flushes the bytes to disk before the tab copies the file.
    jpeg.close();
    ui.choose_open_path(jpeg.fileName());
    page->branding_tab().browse_app_icon();
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("not really a jpeg"));
}

TEST_F(BrandingTabTest, WithoutAnIcoWriterThePngIsRefusedWithTheWaysOn)
{
    // Swapping this function makes the tab behave as if ICO writing were unavailable, whatever
    // image plugins the machine has.
    page->branding_tab().ico_writer_available = [] { return false; };
    ui.choose_open_path(write_png(pictures.filePath("app.png"), 32));
    page->branding_tab().browse_app_icon();
    EXPECT_TRUE(ui.saw(Kind::Warning, "PNG to ICO Conversion"));
    EXPECT_FALSE(ui.saw(Kind::Information, "Icon Selected"));
    // A refusal leaves no trace: the path field stays empty and no target file is created.
    EXPECT_TRUE(drive(page->branding_tab()).app_icon_path_input()->text().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(get_product_root_dir()).filePath("icons/app_icon.ico")));
}

TEST(BrandingSettings, WebsiteAddressesGetAScheme)
{
    using branding_settings::normalise_website;
    EXPECT_EQ(normalise_website(" example.org "), QStringLiteral("https://example.org"));
    EXPECT_EQ(normalise_website("http://example.org"), QStringLiteral("http://example.org"));
    EXPECT_EQ(normalise_website("https://example.org"), QStringLiteral("https://example.org"));
    EXPECT_EQ(normalise_website("  "), QString());
}

}  // namespace
