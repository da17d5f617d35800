/*
 * Checks the user guide from its source to its display, its links and its search. The page is
 * built from the user_guide settings when content is stored and from the built-in guide otherwise;
 * an import fills those settings from an HTML file once and leaves them alone afterwards. Counting
 * the stored rows shows whether a call wrote anything. Markup is parsed as XML, so a guide passes
 * only if its tags are properly closed and nested.
 */
#include "services/shell/user_guide.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/packaged_layout.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using testing_support::TempDatabase;

int guide_rows(DatabaseService& db)
{
    // COUNT(*) gives a row even when no key matches, so first() has one to read. Zero means that
    // neither the content nor the title was stored.
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM app_settings WHERE setting_key LIKE 'user_guide%'"))
        .first()
        .value(QStringLiteral("n"))
        .toInt();
}

// Well-formed markup, and the text of every element of one name in order.
QStringList element_texts(const QString& markup, const QString& element, QString* error)
{
    QStringList texts;
    QXmlStreamReader reader(markup);
    // atEnd() also turns true on a parse error, so broken markup ends the loop and the texts found
    // up to there are returned. readElementText() reads on to the matching end tag, so an element
    // of the same name nested inside is folded into the outer text and not listed by itself.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == element)
            texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    // The error is written only when parsing failed, so a caller may pass one string to several
    // calls and test it once at the end.
    if (reader.hasError())
        *error = reader.errorString() + QStringLiteral(" at line ") + QString::number(reader.lineNumber());
    return texts;
}

QString read_text(const QString& path)
{
    QFile file(path);
    // EXPECT does not stop the test: an unreadable file is reported with its path, and the caller
    // goes on with an empty text.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

TEST(UserGuideHtml, WithoutStoredContentTheBuiltInGuideIsShownAndNothingIsWritten)
{
    TempDatabase temp;
    const QString html = user_guide::guide_html(temp.db());
    EXPECT_EQ(html, user_guide::built_in_html());
    EXPECT_EQ(guide_rows(temp.db()), 0);
    EXPECT_EQ(user_guide::dialog_title(temp.db()), QStringLiteral("User Guide / Manual"));
}

TEST(UserGuideHtml, BuiltInGuideIsWellFormedWithItsSectionsInOrder)
{
    QString error;
    const QString html = user_guide::built_in_html();
    EXPECT_EQ(element_texts(html, QStringLiteral("h1"), &error),
              QStringList{QStringLiteral("Corvella App - User Guide")});
    const QStringList sections = element_texts(html, QStringLiteral("h2"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(sections,
              (QStringList{"Getting Started", "User Management & Login", "Keyboard Shortcuts", "Dashboard", "Banking",
                           "Chart of Accounts", "Journals", "Sales Ledger", "Purchase Ledger", "Reports",
                           "Currency Management", "Settings", "Admin Tools", "Inventory Listing",
                           "Tips & Best Practices", "Need Help?"}));
}

TEST(UserGuideHtml, StoredContentComesUnderItsEscapedTitle)
{
    TempDatabase temp;
    // The blanks around the content are trimmed, as the expected page has the paragraph directly
    // after the heading. A title of blanks alone counts as none: the page then says "User Guide"
    // and the dialog "User Guide / Manual".
    temp.db().set_app_setting(QStringLiteral("user_guide_content"), QStringLiteral("  <p>Stored body</p>  "));
    temp.db().set_app_setting(QStringLiteral("user_guide_title"), QStringLiteral("   "));
    QString html = user_guide::guide_html(temp.db());
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>User Guide</h1><p>Stored body</p></body>")));
    EXPECT_EQ(user_guide::dialog_title(temp.db()), QStringLiteral("User Guide / Manual"));

    // On the page the title is part of the markup, so &, < and > must be escaped. The dialog title
    // is plain text and is only trimmed; escaping it would show "&amp;" to the user.
    temp.db().set_app_setting(QStringLiteral("user_guide_title"), QStringLiteral(" Tom & Jerry's <Guide> "));
    html = user_guide::guide_html(temp.db());
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Tom &amp; Jerry's &lt;Guide&gt;</h1>")));
    EXPECT_EQ(user_guide::dialog_title(temp.db()), QStringLiteral("Tom & Jerry's <Guide>"));
}

TEST(UserGuideImport, TheGuideFileIsImportedOnce)
{
    TempDatabase temp;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("USER_GUIDE_UPDATED.html"));
    // A missing file writes nothing, so the import can still take place once the file is there.
    EXPECT_FALSE(user_guide::import_guide_if_missing(temp.db(), path));
    EXPECT_EQ(guide_rows(temp.db()), 0);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file begins with a UTF-8 byte order mark and holds the pound sign as two bytes. The
    // stored text must be without the mark and have the sign decoded.
    file.write("\xEF\xBB\xBF<p>First \xC2\xA3 edition</p>");
    file.close();
    EXPECT_TRUE(user_guide::import_guide_if_missing(temp.db(), path));
    EXPECT_EQ(temp.db().get_app_setting(QStringLiteral("user_guide_content")),
              QStringLiteral("<p>First £ edition</p>"));
    EXPECT_EQ(temp.db().get_app_setting(QStringLiteral("user_guide_title")), QStringLiteral("User Guide"));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<p>Second edition</p>");
    file.close();
    // Reopening shows that the first import is remembered by the database file and not just by the
    // running program.
    temp.reopen();
    EXPECT_FALSE(user_guide::import_guide_if_missing(temp.db(), path));
    EXPECT_EQ(temp.db().get_app_setting(QStringLiteral("user_guide_content")),
              QStringLiteral("<p>First £ edition</p>"));
}

// A packaged copy reads its guide from its own folder only and says so when the file is not there.
TEST(UserGuideImport, APackagedCopyWithoutItsGuideNamesTheFileItMisses)
{
    // The layout has to stand before the guide's path is asked for, since the path expected below
    // lies in its bundle folder.
    testing_support::PackagedLayout layout;
    TempDatabase temp;
    EXPECT_EQ(user_guide::guide_file_path(), QDir(layout.bundle_dir()).filePath(QStringLiteral("USER_GUIDE_UPDATED.html")));
    testing_support::ConsoleCapture console;
    EXPECT_FALSE(user_guide::import_guide_if_missing(temp.db()));
    EXPECT_EQ(guide_rows(temp.db()), 0);
    EXPECT_EQ(console.lines().filter(QStringLiteral("USER_GUIDE_UPDATED.html")).size(), 1) << console.text().toStdString();
    EXPECT_TRUE(console.contains(layout.bundle_dir())) << console.text().toStdString();
}

TEST(UserGuideImport, TheShippedGuideIsWellFormedAndDescribesEveryPageAsItWorks)
{
    const QString path = user_guide::guide_file_path();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/USER_GUIDE_UPDATED.html")));
    const QString content = read_text(path);
    QString error;
    // XML allows a single root element, while the guide is a fragment to be put into a page, so it
    // is wrapped in a div before parsing.
    const QStringList sections =
        element_texts(QStringLiteral("<div>") + content + QStringLiteral("</div>"), QStringLiteral("h2"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    for (const char* page : {"Dashboard", "Settings", "Banking", "Chart of Accounts", "Journals", "Sales Ledger",
                             "Purchase Ledger", "Inventory Listing", "Reports", "Admin"})
        EXPECT_TRUE(sections.contains(QString::fromLatin1(page))) << page;
    EXPECT_FALSE(content.contains(QStringLiteral("to come"), Qt::CaseInsensitive));
    EXPECT_FALSE(content.contains(QStringLiteral("title only")));
    // Inserted under the page's own heading, so the file has none of its own.
    EXPECT_FALSE(content.contains(QStringLiteral("<h1")));
}

TEST(UserGuideLinks, OnlyWebAndMailLinksLeaveTheProgram)
{
    using user_guide::LinkAction;
    // The scheme decides, and QUrl lowers its case, so "HTTP:" counts as "http:". A link without a
    // scheme stays in the guide, even one that names another file. The Windows path is ignored
    // because its drive letter is parsed as a scheme, "c".
    const std::pair<const char*, LinkAction> cases[] = {
        {"https://example.com/help", LinkAction::OpenExternally},
        {"HTTP://example.com", LinkAction::OpenExternally},
        {"mailto:help@example.com", LinkAction::OpenExternally},
        {"#banking", LinkAction::MoveWithinGuide},
        {"other.html#zoom", LinkAction::MoveWithinGuide},
        {"file:///etc/passwd", LinkAction::Ignore},
        {"javascript:alert(1)", LinkAction::Ignore},
        {"smb://server/share", LinkAction::Ignore},
        {"C:/Windows/notepad.exe", LinkAction::Ignore},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_EQ(user_guide::link_action(QUrl(QString::fromLatin1(link))), expected) << link;
}

TEST(UserGuideSearch, OverlappingOccurrencesAreAllFoundIgnoringCase)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>aaa</p><p>xAAx</p>"));
    QVector<int> starts;
    for (const QTextCursor& match : user_guide::find_matches(document, QStringLiteral("aa")))
        starts.append(match.selectionStart());
    // The first paragraph takes positions 0 to 2, its break 3, and "xAAx" begins at 4. So "aa" is
    // found at 0, 1 and 5; a search that went on from the end of each match would miss the one at
    // 1.
    EXPECT_EQ(starts, (QVector<int>{0, 1, 5}));
    EXPECT_TRUE(user_guide::find_matches(document, QStringLiteral("zz")).isEmpty());
    EXPECT_TRUE(user_guide::find_matches(document, QString()).isEmpty());
}

}  // namespace
