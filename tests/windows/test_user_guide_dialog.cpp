/*
 * Drives a user guide dialog through its search field, clear button and link signal, and checks
 * what the reader would see. The search tests type or set a term, then compare the match count
 * with character backgrounds read straight from the browser's document. The link test first routes
 * three URL schemes to a recorder, so an opened link ends up in a list instead of leaving the
 * process.
 */
#include "windows/user_guide_dialog.h"

#include "support/fixtures.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Stands in for the system's handler of the schemes it is registered for.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must stay a slot with this name: QDesktopServices is given "open" as a string and calls it
    // through the meta-object system.
    void open(const QUrl& url) { urls.append(url); }
};

// A cursor reports the format of the character before it, hence the + 1: for position 0 the cursor
// stands at 1 and reads the first character.
QColor background_at(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    return cursor.charFormat().background().color();
}

// Compares the alpha too, so any other background, or none, counts as not highlighted.
bool highlighted(QTextDocument* document, int position)
{
    return background_at(document, position) == QColor(255, 255, 0, 180);
}

TEST(UserGuideDialog, OverlappingMatchesAreBothHighlightedAndBlanksRestoreTheGuide)
{
    UserGuideDialog dialog(QStringLiteral("Guide"), QStringLiteral("<p>aaa b</p>"));
    // In "aaa b" the term matches at 0 and at 1, so characters 0 to 2 are coloured; a search
    // resuming after each match would find one.
    QTest::keyClicks(dialog.search_input(), QStringLiteral("aa"));
    EXPECT_EQ(dialog.match_count(), 2);
    QTextDocument* document = dialog.browser()->document();
    for (int position : {0, 1, 2})
        EXPECT_TRUE(highlighted(document, position)) << position;
    EXPECT_FALSE(highlighted(document, 4));

    dialog.search_input()->setText(QStringLiteral("   "));
    EXPECT_EQ(dialog.match_count(), 0);
    EXPECT_FALSE(highlighted(dialog.browser()->document(), 0));

    // The guide holds only a lower-case "b", at position 4, so one match shows that case is
    // ignored.
    dialog.search_input()->setText(QStringLiteral("B"));
    EXPECT_EQ(dialog.match_count(), 1);
    QTest::mouseClick(dialog.clear_button(), Qt::LeftButton);
    EXPECT_TRUE(dialog.search_input()->text().isEmpty());
    EXPECT_FALSE(highlighted(dialog.browser()->document(), 4));
    EXPECT_EQ(dialog.browser()->textCursor().position(), 0);
}

TEST(UserGuideDialog, ReturnInTheSearchFieldKeepsTheSearch)
{
    UserGuideDialog dialog(QStringLiteral("Guide"), QStringLiteral("<p>bank lines</p>"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.search_input()->setFocus();
    QTest::keyClicks(dialog.search_input(), QStringLiteral("bank"));
    // Return in a dialog presses its default button: "Clear" must not be one.
    QTest::keyClick(dialog.search_input(), Qt::Key_Return);
    EXPECT_EQ(dialog.search_input()->text(), QStringLiteral("bank"));
    EXPECT_EQ(dialog.match_count(), 1);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(UserGuideDialog, TermNotFoundLeavesTheGuideUnhighlighted)
{
    UserGuideDialog dialog(QStringLiteral("Guide"), QStringLiteral("<p>ledger</p>"));
    dialog.search_input()->setText(QStringLiteral("zz"));
    EXPECT_EQ(dialog.match_count(), 0);
    EXPECT_EQ(dialog.browser()->toPlainText(), QStringLiteral("ledger"));
}

TEST(UserGuideDialog, FileLinksAreNotOpenedWhileAnchorsScrollAndWebLinksOpen)
{
    UrlRecorder recorder;
    for (const char* scheme : {"file", "https", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");

    QString html = QStringLiteral("<p><a href=\"#far\">down</a></p>");
    // The filler pushes the heading well below the visible area; otherwise the scroll bar could
    // stay at 0 after the jump.
    for (int line = 0; line < 200; ++line)
        html += QStringLiteral("<p>line %1</p>").arg(line);
    html += QStringLiteral("<h2 id=\"far\"><a name=\"far\"></a>Far away</h2>");
    UserGuideDialog dialog(QStringLiteral("Guide"), html);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    testing_support::ConsoleCapture console;

    // Emitting the signal stands in for a click, and the results are checked without running the
    // event loop, so the dialog has to react at once.
    emit dialog.browser()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit dialog.browser()->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_TRUE(recorder.urls.isEmpty());
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: User guide link not opened: file:///etc/passwd")));

    EXPECT_EQ(dialog.browser()->verticalScrollBar()->value(), 0);
    emit dialog.browser()->anchorClicked(QUrl(QStringLiteral("#far")));
    EXPECT_GT(dialog.browser()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(recorder.urls.isEmpty());

    emit dialog.browser()->anchorClicked(QUrl(QStringLiteral("https://example.com/help")));
    // Comparing the whole list also shows that the link was opened exactly once.
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/help"))});

    // URL handlers are process-wide, so they are removed while the recorder still exists.
    for (const char* scheme : {"file", "https", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

}  // namespace

#include "test_user_guide_dialog.moc"
