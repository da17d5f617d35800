/*
 * Drives the login dialog through simulated key presses and mouse clicks against a database
 * holding one account, then checks what the dialog shows, which messages it raises and what it
 * leaves in current_user. The dialogs are opened with show() rather than exec(), so control
 * returns to the test and it can type, click and inspect in turn. ScriptedUserInteraction records
 * the message boxes, and drive() gives access to the dialog's inner widgets. Where sign-in is
 * tried, the recorder is created before the first attempt.
 */
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/main_window_driver.h"
#include "support/scripted_user_interaction.h"
#include "support/user_fixtures.h"
#include "windows/login_dialog.h"

#include <QApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The id is kept so that a successful sign-in can be matched to this exact row, not just
        // to the name.
        user_id = testing_support::add_user(database.db(), QStringLiteral("clerk"), QStringLiteral("open sesame"),
                                            QStringLiteral("Read Only"));
    }

    // Keys are added to what the fields already hold, since nothing is cleared first. A second
    // call on the same dialog would turn "clerk" into "clerkclerk" unless the test empties the
    // field.
    void type(LoginDialog& dialog, const QString& username, const QString& password)
    {
        QTest::keyClicks(drive(dialog).username_input(), username);
        QTest::keyClicks(drive(dialog).password_input(), password);
    }

    // GoogleTest builds a new fixture object for each test, so this member is constructed afresh
    // and a test may drop tables from it.
    testing_support::TempDatabase database;
    qint64 user_id = 0;
};

}  // namespace

TEST_F(LoginDialogTest, ShowsTheLoginFormWithTheFocusOnTheUserName)
{
    LoginDialog dialog(database.shared());
    dialog.show();
    // QApplication::focusWidget() returns null while no window of the application is active, so
    // the focus check below depends on this activation and the wait after it.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Login"));
    EXPECT_TRUE(dialog.isModal());
    // 350 px wide and fixed; at least 200 px high, as high as the form needs so that nothing
    // is pressed together.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.width(), 350);
    EXPECT_GE(dialog.height(), 200);
    // QRect::bottom() is the last row inside the rectangle, y + height - 1. A user name field at y
    // 100 and 35 high ends at 134, so the password field must start at 144 or lower.
    EXPECT_GE(drive(dialog).password_input()->y(), drive(dialog).username_input()->geometry().bottom() + 10);
    EXPECT_GE(drive(dialog).login_btn()->y(), drive(dialog).password_input()->geometry().bottom() + 15);
    EXPECT_GE(drive(dialog).username_input()->height(), 35);
    EXPECT_GE(drive(dialog).password_input()->height(), 35);
    QStringList labels;
    // findChildren follows the object tree, not the screen position, so the comparison fixes the
    // labels' order there as well as their texts and number.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels.append(label->text());
    EXPECT_EQ(labels, QStringList({"User Login", "Username:", "Password:"}));
    EXPECT_EQ(drive(dialog).username_input()->placeholderText(), QStringLiteral("Enter username"));
    EXPECT_EQ(drive(dialog).password_input()->placeholderText(), QStringLiteral("Enter password"));
    EXPECT_EQ(drive(dialog).password_input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(drive(dialog).login_btn()->text(), QStringLiteral("Login"));
    EXPECT_EQ(drive(dialog).cancel_btn()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(QApplication::focusWidget(), drive(dialog).username_input());
    EXPECT_FALSE(dialog.current_user.has_value());
}

TEST_F(LoginDialogTest, ReturnInThePasswordFieldSignsInOnce)
{
    LoginDialog dialog(database.shared());
    dialog.show();
    ScriptedUserInteraction ui;
    // The spaces around the name must not prevent sign-in, and the user name returned is the
    // stored "clerk" without them.
    type(dialog, QStringLiteral(" clerk "), QStringLiteral("open sesame"));
    QTest::keyClick(drive(dialog).password_input(), Qt::Key_Return);

    EXPECT_TRUE(ui.calls().isEmpty()) << ui.transcript().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Stops the test here if nobody signed in, because dereferencing an empty optional is
    // undefined behaviour.
    ASSERT_TRUE(dialog.current_user.has_value());
    EXPECT_EQ(dialog.current_user->value("id").toLongLong(), user_id);
    EXPECT_EQ(dialog.current_user->value("username").toString(), QStringLiteral("clerk"));
    EXPECT_EQ(dialog.current_user->value("role").toString(), QStringLiteral("Read Only"));
    EXPECT_EQ(dialog.current_user->value("full_name").toString(), QStringLiteral("clerk Example"));
}

TEST_F(LoginDialogTest, RefusalsWarnOnceAndEmptyThePasswordUnlessItWasMissing)
{
    LoginDialog dialog(database.shared());
    dialog.show();
    ScriptedUserInteraction ui;

    // Return presses nothing else: one warning per attempt.
    type(dialog, QStringLiteral("clerk"), QStringLiteral("wrong"));
    QTest::keyClick(drive(dialog).password_input(), Qt::Key_Return);
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().kind, Kind::Warning);
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Authentication Failed"));
    EXPECT_EQ(ui.calls().first().text, QStringLiteral("Invalid username or password."));
    EXPECT_EQ(drive(dialog).password_input()->text(), QString());
    EXPECT_EQ(drive(dialog).username_input()->text(), QStringLiteral("clerk"));
    EXPECT_TRUE(dialog.isVisible());

    // The refusal above already emptied the password, so "kept" becomes its whole text.
    drive(dialog).username_input()->clear();
    QTest::keyClicks(drive(dialog).password_input(), QStringLiteral("kept"));
    QTest::mouseClick(drive(dialog).login_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Validation Error"), QStringLiteral("Please enter username.")));
    EXPECT_EQ(drive(dialog).password_input()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.current_user.has_value());

    QTest::mouseClick(drive(dialog).cancel_btn(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.current_user.has_value());
}

TEST_F(LoginDialogTest, ADatabaseErrorShowsTheAuthenticationErrorAndKeepsTheDialogOpen)
{
    LoginDialog dialog(database.shared());
    dialog.show();
    // Dropped only after the dialog is built, so the failure arises during the sign-in attempt and
    // not in the constructor.
    database.db().execute(QStringLiteral("DROP TABLE user_permissions"));
    database.db().execute(QStringLiteral("DROP TABLE users"));
    ScriptedUserInteraction ui;
    type(dialog, QStringLiteral("clerk"), QStringLiteral("open sesame"));
    QTest::mouseClick(drive(dialog).login_btn(), Qt::LeftButton);

    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().kind, Kind::Critical);
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(ui.calls().first().text.startsWith(QStringLiteral("Authentication error:\n")));
    EXPECT_EQ(drive(dialog).password_input()->text(), QString());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LoginDialogTest, BeforeTheMainWindowIsShownItIsCentredOnTheScreen)
{
    // The main window at start-up: built and sized, not yet shown or centred.
    QWidget main_window;
    // Centred on this parent, the dialog would sit near (699, 449). On a 1920 by 1080 screen the
    // centre is about (959, 539), so the two placements are easy to tell apart.
    main_window.setGeometry(0, 0, 1400, 900);
    LoginDialog dialog(database.shared(), &main_window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The distance is |dx| + |dy|, which leaves room for rounding: one pixel off in both
    // directions gives 2 and passes, while 2 and 1 give 3 and fail.
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 2);
}
