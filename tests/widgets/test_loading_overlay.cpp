/*
 * Checks two ways of asking the user to wait: an overlay that covers its parent's widgets, and a
 * message box that lives as long as a scoped notice object. The overlay tests read its labels and
 * timer directly and step the animation by hand, so none waits for the clock. The click test shows
 * a real window, because its result depends on which widget lies on top.
 */
#include "widgets/busy_notice.h"
#include "widgets/loading_overlay.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(LoadingOverlay, StartsHiddenWithTheDefaultMessage)
{
    QWidget parent;
    LoadingOverlay overlay(&parent);
    EXPECT_TRUE(overlay.isHidden());
    EXPECT_EQ(overlay.message, QStringLiteral("Loading..."));
    EXPECT_EQ(overlay.message_label->text(), QStringLiteral("Loading..."));
    EXPECT_FALSE(overlay.animation_timer->isActive());
}

TEST(LoadingOverlay, TimerStepsCycleThePointsAndHidingKeepsThePlace)
{
    QWidget parent;
    LoadingOverlay overlay(&parent);
    // Showing already takes the first step of the cycle, hence one point before the timer has
    // fired.
    overlay.show_loading();
    EXPECT_EQ(overlay.spinner_label->text(), QStringLiteral("Processing."));
    EXPECT_TRUE(overlay.animation_timer->isActive());
    EXPECT_EQ(overlay.animation_timer->interval(), 500);

    const QStringList expected = {QStringLiteral("Processing.."), QStringLiteral("Processing..."),
                                  QStringLiteral("Processing"), QStringLiteral("Processing.")};
    // The cycle has four states: one point, two, three and none. Four steps therefore end where
    // they began, at one point.
    for (const QString& text : expected) {
        // The timer's slot, as the timer would call it every 500 ms.
        QMetaObject::invokeMethod(overlay.animation_timer, "timeout", Qt::DirectConnection);
        EXPECT_EQ(overlay.spinner_label->text(), text);
    }

    overlay.hide_loading();
    EXPECT_TRUE(overlay.isHidden());
    EXPECT_FALSE(overlay.animation_timer->isActive());
    // The cycle goes on where it stopped.
    overlay.show_loading();
    // Showing again takes a step of its own, from the one point left by the loop to two.
    EXPECT_EQ(overlay.spinner_label->text(), QStringLiteral("Processing.."));
}

TEST(LoadingOverlay, AnEmptyMessageShowsTheLastOneAgain)
{
    QWidget parent;
    LoadingOverlay overlay(&parent);
    overlay.show_loading(QStringLiteral("Building package...\nPlease wait"));
    EXPECT_EQ(overlay.message_label->text(), QStringLiteral("Building package...\nPlease wait"));
    overlay.hide_loading();
    // Without an argument the call keeps the last message given, not the default "Loading...".
    overlay.show_loading();
    EXPECT_EQ(overlay.message, QStringLiteral("Building package...\nPlease wait"));
    EXPECT_EQ(overlay.message_label->text(), QStringLiteral("Building package...\nPlease wait"));
}

TEST(LoadingOverlay, SwallowsClicksMeantForTheWidgetsBeneathWhileShown)
{
    QWidget window;
    window.resize(300, 200);
    auto* button = new QPushButton(QStringLiteral("Beneath"), &window);
    button->setGeometry(50, 50, 120, 40);
    // Created after the button, the overlay is the later sibling and so lies above it. The window
    // owns both.
    auto* overlay = new LoadingOverlay(&window);
    overlay->setGeometry(0, 0, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QPushButton::clicked);
    const QPoint on_button = button->geometry().center();

    overlay->show_loading();
    // Through the window, so the click lands on whatever lies on top at that point.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, on_button);
    EXPECT_EQ(clicks.count(), 0);

    overlay->hide_loading();
    // The same click at the same point now reaches the button, which shows that the zero above was
    // the overlay's doing and not a missed target.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, on_button);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(BusyNotice, ShowsAModalBoxWithoutButtonsUntilItGoes)
{
    QWidget parent;
    parent.show();
    // Outlives the notice and becomes null once the box is deleted, so the box can be checked
    // after the block.
    QPointer<QMessageBox> box;
    {
        const BusyNotice notice(&parent, QStringLiteral("Exchange Rates"), QStringLiteral("Updating <b>rates</b>..."));
        box = notice.box();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->buttons().isEmpty());
        EXPECT_EQ(box->text(), QStringLiteral("Updating <b>rates</b>..."));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Exchange Rates"));
    }
    // Closed at once, even when the work ends by an exception; deleted by the event loop.
    EXPECT_TRUE(!box || !box->isVisible());
    // Runs pending deferred deletions now, as no event loop is running here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}
