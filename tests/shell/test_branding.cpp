#include "installation/database_opener.h"
#include "installation/runtime_environment.h"
#include "services/shell/branding.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/packaged_layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace branding;
using testing_support::write_file;

namespace {

QByteArray png_of_width(int width) { return testing_support::png_bytes(width, 10); }

// A packaged layout of the test's own, so neither the repository's branding files nor another
// test's demo database take part.
class PackagedAssets {
public:
    PackagedAssets() { QDir().mkpath(layout_.exe_dir() + QStringLiteral("/Assets")); }
    QString path(const QString& name) const { return layout_.exe_dir() + QStringLiteral("/Assets/") + name; }
    QString add(const QString& name, const QByteArray& content)
    {
        write_file(path(name), content);
        return path(name);
    }
    QString folder() const { return layout_.bundle_dir(); }

private:
    testing_support::PackagedLayout layout_;
};

TEST(SoftwareBrandingRules, NameComesFromTheFirstSourceThatHasOneWithTagsRemoved)
{
    struct Case {
        const char* demo;
        std::optional<QString> assets;
        const char* current;
        const char* expected;
    };
    const Case cases[] = {
        {"Demo Name", QStringLiteral("Assets Name"), "Live Name", "Demo Name"},
        {"", QStringLiteral("Assets Name"), "Live Name", "Assets Name"},
        {"", std::nullopt, "  Live Name ", "Live Name"},
        {"", QString(), "Live Name", "Live Name"},
        {"   ", std::nullopt, "", ""},
        {"<b>Corvella</b> <a href=\"x\">Books</a>", std::nullopt, "", "Corvella Books"},
        {"<script>alert(1)</script>Safe", std::nullopt, "", "alert(1)Safe"},
        {"1 < 2 and 3 > 2", std::nullopt, "", "1  2"},
        {"a <> b", std::nullopt, "", "a <> b"},
        {"<img src=x>", std::nullopt, "Live", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(software_name(QString::fromUtf8(c.demo), c.assets, QString::fromUtf8(c.current)),
                  QString::fromUtf8(c.expected))
            << c.demo;
    }
}

TEST(SoftwareBrandingRules, IconSizeIsHeldBetween16And100)
{
    const std::pair<const char*, int> cases[] = {{"8", 16},   {"500", 100}, {"", 32},   {"abc", 32}, {"48", 48},
                                                 {" 20 ", 20}, {"16.5", 32}, {"-4", 16}, {"100", 100}};
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(software_icon_size(QString::fromLatin1(stored)), expected) << stored;
}

TEST(SoftwareBrandingRules, BorderShowsForTrueInAnyCaseAndForAnEmptyValue)
{
    const std::pair<const char*, bool> cases[] = {{"TRUE", true}, {"true", true}, {"tRuE", true}, {"", true},
                                                  {"no", false},  {"false", false}, {"1", false}, {" true", false}};
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(top_bar_border_shown(QString::fromLatin1(stored)), expected) << stored;
}

TEST(SoftwareBrandingRules, NameFontSizeDefaultsTo18AndZeroFollowsTheScreen)
{
    struct Case {
        const char* stored;
        int screen_width;
        int expected;
    };
    const Case cases[] = {{"", 1280, 18},  {"x", 1280, 18}, {"22", 800, 22},
                          {"0", 1023, 14}, {"0", 1024, 16}, {"0", 1920, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(software_name_font_size(QString::fromLatin1(c.stored), c.screen_width), c.expected)
            << c.stored << " at " << c.screen_width;
}

TEST(SoftwareBrandingRules, TitleBlockPaddingShrinksWithoutALogo)
{
    struct Case {
        const char* stored;
        bool logo_expected;
        int padding;
        int minimum_height;
    };
    const Case cases[] = {{"", true, 5, 55},      {"", false, 0, 50},    {"12", false, 7, 57},
                          {"abc", true, 5, 55},   {"3", false, 0, 50},   {"-3", true, -3, 50}};
    for (const Case& c : cases) {
        const int padding = title_block_top_padding(QString::fromLatin1(c.stored), c.logo_expected);
        EXPECT_EQ(padding, c.padding) << c.stored;
        EXPECT_EQ(title_block_minimum_height(padding), c.minimum_height) << c.stored;
    }
    EXPECT_EQ(title_block_spacing(QStringLiteral("")), 4);
    EXPECT_EQ(title_block_spacing(QStringLiteral("-2")), 0);
    EXPECT_EQ(title_block_spacing(QStringLiteral("9")), 9);
}

TEST(SoftwareBrandingRules, AlignmentsFollowTheLowerCasedSetting)
{
    EXPECT_EQ(title_block_alignment(QStringLiteral("LEFT")), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(title_block_alignment(QStringLiteral("right")), Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(title_block_alignment(QStringLiteral("middle")), Qt::Alignment(Qt::AlignCenter));
    EXPECT_EQ(label_alignment(QStringLiteral("Left")), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(label_alignment(QStringLiteral("right")), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label_alignment(QString()), Qt::Alignment(Qt::AlignCenter));
}

TEST(SoftwareBrandingRules, PackagedBuildFindsTheIconPathByNameInItsBundle)
{
    PackagedAssets assets;
    EXPECT_FALSE(software_logo_expected(QString(), QStringLiteral("/elsewhere/brand.png")));
    write_file(assets.folder() + QStringLiteral("/icons/brand.png"), png_of_width(4));
    EXPECT_TRUE(software_logo_expected(QString(), QStringLiteral("/elsewhere/brand.png")));
    EXPECT_TRUE(software_logo_expected(QStringLiteral("/any/assets/logo.png"), QString()));
    EXPECT_FALSE(software_logo_expected(QString(), QStringLiteral("   ")));
}

TEST(SoftwareBrandingRules, IconComesFromTheDemoImageThenAssetsThenTheIconPath)
{
    QTemporaryDir dir;
    const QString assets_logo = dir.path() + QStringLiteral("/assets_logo.png");
    const QString icon_file = dir.path() + QStringLiteral("/icon.png");
    write_file(assets_logo, png_of_width(20));
    write_file(icon_file, png_of_width(30));

    SoftwareBrandingSources sources;
    sources.settings.insert(QStringLiteral("software_icon_path"), QString(QStringLiteral(" ") + icon_file));
    sources.demo_icon = png_of_width(10);
    sources.assets_logo_path = assets_logo;
    EXPECT_EQ(resolve_software_branding(sources, 1280).icon.width(), 10);
    sources.demo_icon = QByteArray("not an image");
    EXPECT_EQ(resolve_software_branding(sources, 1280).icon.width(), 20);
    sources.assets_logo_path.clear();
    EXPECT_EQ(resolve_software_branding(sources, 1280).icon.width(), 30);
    sources.settings.clear();
    EXPECT_TRUE(resolve_software_branding(sources, 1280).icon.isNull());
}

TEST(SoftwareBrandingRules, DefaultsApplyWhenNothingIsStored)
{
    const SoftwareBranding branding = resolve_software_branding(SoftwareBrandingSources(), 1280);
    EXPECT_EQ(branding.top_bar_color, QStringLiteral("#1a252f"));
    EXPECT_TRUE(branding.show_border);
    EXPECT_EQ(branding.top_padding, 0);
    EXPECT_EQ(branding.spacing, 4);
    EXPECT_EQ(branding.name_color, QStringLiteral("#95a5a6"));
    EXPECT_EQ(branding.name_font_size, 18);
    EXPECT_EQ(branding.icon_size, 32);
    EXPECT_TRUE(branding.name.isEmpty());
}

TEST(SoftwareBrandingSourcesTest, LiveNameShowsWhenNeitherDemoNorAssetsHaveOne)
{
    PackagedAssets assets;
    testing_support::TempDatabase live(QStringLiteral("bookkeeping.db"));
    live.db().set_app_setting(QStringLiteral("software_name"), QStringLiteral("Live <i>Books</i>"));
    EXPECT_EQ(resolve_software_branding(read_software_branding_sources(live.db()), 1280).name,
              QStringLiteral("Live Books"));

    assets.add(QStringLiteral("software_name.txt"), "Assets Books\nsecond line\n");
    EXPECT_EQ(resolve_software_branding(read_software_branding_sources(live.db()), 1280).name,
              QStringLiteral("Assets Books"));

    const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
    DatabaseService& demo = *opened;
    demo.set_app_setting(QStringLiteral("software_name"), QStringLiteral("Demo Books"));
    EXPECT_EQ(resolve_software_branding(read_software_branding_sources(live.db()), 1280).name,
              QStringLiteral("Demo Books"));
}

TEST(DeveloperWebsite, OnlyWebAddressesAreOpened)
{
    const std::pair<const char*, const char*> cases[] = {
        {"example.com", "https://example.com"},
        {" www.example.co.uk/about ", "https://www.example.co.uk/about"},
        {"http://example.com/x", "http://example.com/x"},
        {"HTTPS://Example.com", "https://example.com"},
        {"", ""},
        {"javascript:alert(1)", ""},
        // Other schemes become web addresses and never reach their own handlers.
        {"file:///etc/passwd", "https://file///etc/passwd"},
        {"mailto:someone@example.com", "https://mailto:someone@example.com"},
        {"https://", ""},
    };
    for (const auto& [address, expected] : cases) {
        const QUrl url = developer_website_url(QString::fromLatin1(address));
        EXPECT_EQ(url.toString(), QString::fromLatin1(expected)) << address;
    }
}

class DeveloperBrandingTest : public ::testing::Test {
protected:
    PackagedAssets assets_;
    testing_support::TempDatabase live_{QStringLiteral("bookkeeping.db")};
};

TEST_F(DeveloperBrandingTest, DemoDatabaseComesFirstThenAssetsThenTheCurrentDatabase)
{
    live_.db().set_app_setting(QStringLiteral("developer_name"), QStringLiteral("Live Dev"));
    live_.db().set_app_setting(QStringLiteral("developer_website"), QStringLiteral("live.example"));
    DeveloperBranding branding = resolve_developer_branding(live_.db());
    EXPECT_EQ(branding.name, QStringLiteral("Live Dev"));
    EXPECT_EQ(branding.website, QStringLiteral("live.example"));
    EXPECT_EQ(branding.tooltip(), QStringLiteral("Visit live.example"));
    EXPECT_TRUE(branding.logo.isNull());
    EXPECT_EQ(branding.background_color, QStringLiteral("#1a252f"));
    EXPECT_EQ(branding.logo_background_color, QStringLiteral("#34495e"));

    const QString live_logo = assets_.folder() + QStringLiteral("/elsewhere/dev.png");
    write_file(live_logo, png_of_width(40));
    live_.db().set_app_setting(QStringLiteral("developer_logo_path"), live_logo);
    EXPECT_EQ(resolve_developer_branding(live_.db()).logo.width(), 40);

    assets_.add(QStringLiteral("developer_logo.png"), png_of_width(50));
    assets_.add(QStringLiteral("developer_name.txt"), "Assets Dev\n");
    branding = resolve_developer_branding(live_.db());
    EXPECT_EQ(branding.logo.width(), 50);
    EXPECT_EQ(branding.name, QStringLiteral("Assets Dev"));

    const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
    DatabaseService& demo = *opened;
    demo.set_app_setting(QStringLiteral("developer_name"), QStringLiteral("Demo Dev"));
    demo.set_app_setting(QStringLiteral("developer_website"), QStringLiteral("https://demo.example"));
    demo.set_branding_blob(QStringLiteral("developer_logo"), png_of_width(60));
    branding = resolve_developer_branding(live_.db());
    EXPECT_EQ(branding.name, QStringLiteral("Demo Dev"));
    EXPECT_EQ(branding.website, QStringLiteral("https://demo.example"));
    EXPECT_EQ(branding.logo.width(), 60);
}

TEST_F(DeveloperBrandingTest, APackagedLogoInTheDemoDatabaseStillShowsTheNameFromAssets)
{
    // What a build packs: the logo's bytes in the demo template, the name only in Assets.
    assets_.add(QStringLiteral("developer_name.txt"), "Assets Dev\n");
    live_.db().set_app_setting(QStringLiteral("developer_name"), QStringLiteral("Live Dev"));
    const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
    opened->set_branding_blob(QStringLiteral("developer_logo"), png_of_width(60));
    const DeveloperBranding branding = resolve_developer_branding(live_.db());
    EXPECT_EQ(branding.logo.width(), 60);
    EXPECT_EQ(branding.name, QStringLiteral("Assets Dev"));
}

TEST_F(DeveloperBrandingTest, AnAssetsLogoFileThatIsNotAnImageLeavesTheTextLogo)
{
    assets_.add(QStringLiteral("developer_logo.png"), "broken");
    const QString live_logo = assets_.folder() + QStringLiteral("/dev.png");
    write_file(live_logo, png_of_width(40));
    live_.db().set_app_setting(QStringLiteral("developer_logo_path"), live_logo);
    EXPECT_TRUE(resolve_developer_branding(live_.db()).logo.isNull());
}

class CompanyHeaderTest : public ::testing::Test {
protected:
    void set_company(const QString& assignments, const QVariantList& values)
    {
        live_.db().execute(QStringLiteral("UPDATE company_settings SET ") + assignments +
                               QStringLiteral(" WHERE id = (SELECT MAX(id) FROM company_settings)"),
                           values);
    }

    PackagedAssets assets_;
    testing_support::TempDatabase live_{QStringLiteral("bookkeeping.db")};
};

TEST_F(CompanyHeaderTest, LogoComesFromStoredBytesThenThePathThenAssets)
{
    assets_.add(QStringLiteral("company_logo.png"), png_of_width(14));
    assets_.add(QStringLiteral("ours.png"), png_of_width(15));
    QTemporaryDir dir;
    const QString own_file = dir.path() + QStringLiteral("/own.png");
    write_file(own_file, png_of_width(13));

    struct Case {
        QVariant logo_data;
        QString logo_path;
        CompanyLogo::Kind kind;
        int width;
    };
    const Case cases[] = {
        {png_of_width(12), own_file, CompanyLogo::Kind::Image, 12},
        {QVariant(), own_file, CompanyLogo::Kind::Image, 13},
        {QVariant(), QStringLiteral("/gone/ours.png"), CompanyLogo::Kind::Image, 15},
        {QVariant(), QStringLiteral("/gone/theirs.png"), CompanyLogo::Kind::Image, 14},
        {QVariant(), QStringLiteral("https://example.com/logo.png"), CompanyLogo::Kind::WebPlaceholder, 0},
        {QVariant(), QString(), CompanyLogo::Kind::Hidden, 0},
        {QByteArray("junk"), own_file, CompanyLogo::Kind::Hidden, 0},
    };
    for (const Case& c : cases) {
        set_company(QStringLiteral("business_name = ?, logo_data = ?, logo_path = ?"),
                    {QStringLiteral("Acme Ltd"), c.logo_data, c.logo_path});
        const CompanyHeader header = resolve_company_header(live_.db());
        EXPECT_EQ(header.business_name, QStringLiteral("Acme Ltd"));
        EXPECT_EQ(header.logo.kind, c.kind) << c.logo_path.toStdString();
        EXPECT_EQ(header.logo.image.isNull() ? 0 : header.logo.image.width(), c.width) << c.logo_path.toStdString();
        EXPECT_EQ(header.logo.size, 32);
    }
}

TEST_F(CompanyHeaderTest, ShowLogoInHeaderZeroHidesTheLogoAndKeepsTheName)
{
    for (const QVariant& flag : {QVariant(0), QVariant(QStringLiteral("0")), QVariant()}) {
        set_company(QStringLiteral("business_name = ?, logo_data = ?, show_logo_in_header = ?"),
                    {QStringLiteral("Acme Ltd"), png_of_width(12), flag});
        const CompanyHeader header = resolve_company_header(live_.db());
        EXPECT_EQ(header.business_name, QStringLiteral("Acme Ltd"));
        EXPECT_EQ(header.logo.kind, CompanyLogo::Kind::Hidden) << flag.toString().toStdString();
    }
    set_company(QStringLiteral("show_logo_in_header = 0"), {});
    EXPECT_EQ(resolve_company_logo(live_.db(), QStringLiteral("https://example.com/x.png")).kind,
              CompanyLogo::Kind::Hidden);
}

TEST_F(CompanyHeaderTest, LogoSizeTakesTheCompanyColumnOverTheAppSetting)
{
    live_.db().set_app_setting(QStringLiteral("header_logo_size"), QStringLiteral("40"));
    set_company(QStringLiteral("header_logo_size = 48"), {});
    EXPECT_EQ(resolve_company_header(live_.db()).logo.size, 48);
    set_company(QStringLiteral("header_logo_size = NULL"), {});
    EXPECT_EQ(resolve_company_header(live_.db()).logo.size, 32);

    Record without_column;
    EXPECT_EQ(company_logo_size(QStringLiteral("40"), without_column), 40);
    EXPECT_EQ(company_logo_size(QStringLiteral("x"), std::nullopt), 32);
}

TEST_F(CompanyHeaderTest, NoCompanyRowShowsNothing)
{
    live_.db().execute(QStringLiteral("DELETE FROM company_settings"));
    const CompanyHeader header = resolve_company_header(live_.db());
    EXPECT_TRUE(header.business_name.isEmpty());
    EXPECT_EQ(header.logo.kind, CompanyLogo::Kind::Hidden);
}

}  // namespace
