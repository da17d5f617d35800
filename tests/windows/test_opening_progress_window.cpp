// The window over a slow step of a book's opening: on screen before the step starts, saying what
// is being done, its bar following the step, gone when it ends; and a real opening of an older
// book shows it through the storage's steps.
#include "installation/database_opener.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/generated_book.h"
#include "windows/opening_progress_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The windows of the opening's steps left on screen.
int progress_windows_shown()
{
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown += qobject_cast<OpeningProgressWindow*>(widget) && widget->isVisible();
    return shown;
}

// What the window showed each time the step told how far it had come, on a slow machine: its
// clock moves a tenth of a second at each look, so every step outlasts the moment the window waits.
class WatchedProgressDialog : public OpeningProgressDialog {
public:
    struct Seen {
        QString text;
        bool visible;
        bool modal;
        int value;
        int maximum;
    };
    WatchedProgressDialog() : OpeningProgressDialog(nullptr) {}
    qint64 clock_ms() const override { return now_ms_ += 100; }
    void step_started(const QString& what, qint64 total) override
    {
        OpeningProgressDialog::step_started(what, total);
        look();
    }
    void step_advanced(qint64 done) override
    {
        OpeningProgressDialog::step_advanced(done);
        look();
    }
    void look()
    {
        OpeningProgressWindow* shown = window();
        ASSERT_NE(shown, nullptr);
        seen.append({shown->text_label()->text(), shown->isVisible(), shown->isModal(),
                     shown->progress_bar()->value(), shown->progress_bar()->maximum()});
    }
    QVector<Seen> seen;

private:
    mutable qint64 now_ms_ = 0;
};

}  // namespace

TEST(OpeningProgressWindow, SaysWhatIsDoneAndFollowsTheStepUntilItEnds)
{
    OpeningProgressDialog progress(nullptr);
    EXPECT_EQ(progress.show_after_ms(), OpeningProgress::kShowAfterMs);
    progress.step_started(QStringLiteral("Counting this book's journals by day for the reports (once)..."), 4000000);
    OpeningProgressWindow* window = progress.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Opening the Books"));
    EXPECT_EQ(window->text_label()->text(), QStringLiteral("Counting this book's journals by day for the reports (once)..."));
    EXPECT_EQ(window->progress_bar()->maximum(), 4000000);
    EXPECT_EQ(window->progress_bar()->value(), 0);

    progress.step_advanced(1500000);
    EXPECT_EQ(window->progress_bar()->value(), 1500000);
    progress.step_advanced(9000000);
    EXPECT_EQ(window->progress_bar()->value(), 4000000);
    // The opening cannot stop half-way: the window refuses to close.
    window->close();
    EXPECT_TRUE(window->isVisible());

    progress.step_finished();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(progress_windows_shown(), 0);

    // A step whose length cannot be told shows a moving bar; a total past the bar's range is
    // counted in larger units.
    progress.step_started(QStringLiteral("Reading the whole book..."), 0);
    EXPECT_EQ(progress.window()->progress_bar()->maximum(), 0);
    progress.step_advanced(12345);
    EXPECT_EQ(progress.window()->progress_bar()->maximum(), 0);
    progress.step_started(QStringLiteral("Many"), qint64(5000000000));
    EXPECT_EQ(progress_windows_shown(), 1);
    const int maximum = progress.window()->progress_bar()->maximum();
    EXPECT_GT(maximum, 0);
    progress.step_advanced(qint64(2500000000));
    EXPECT_NEAR(progress.window()->progress_bar()->value(), maximum / 2, 1);
}

// The first window of a process on a real display takes a third of a second or more to come up
// once asked to show: the window is made on the display, polished, laid out and painted before the
// opening's first step begins, hidden until a step is told, and gone with the opening.
TEST(OpeningProgressWindow, IsMadeReadyBeforeTheFirstStepAndShownOnlyWhileAStepIsTold)
{
    QPointer<OpeningProgressWindow> made;
    {
        OpeningProgressDialog progress(nullptr);
        made = progress.window();
        ASSERT_FALSE(made.isNull());
        EXPECT_TRUE(made->testAttribute(Qt::WA_WState_Created));
        EXPECT_NE(made->windowHandle(), nullptr);
        EXPECT_TRUE(made->testAttribute(Qt::WA_WState_Polished));
        EXPECT_EQ(progress_windows_shown(), 0);

        for (const QString& what : {QStringLiteral("Counting this book's journals by day for the reports (once)..."),
                                    QStringLiteral("Linking the transfers of the bank accounts (once)...")}) {
            progress.step_started(what, 100);
            EXPECT_EQ(progress.window(), made.data());
            EXPECT_TRUE(made->isVisible());
            EXPECT_EQ(made->text_label()->text(), what);
            EXPECT_EQ(made->progress_bar()->value(), 0);
            progress.step_advanced(100);
            progress.step_finished();
            EXPECT_EQ(progress_windows_shown(), 0);
        }
    }
    EXPECT_TRUE(made.isNull());
}

// A step that goes on to another part of its work (a book taken in: its copy, then its check) is
// told anew in the window already up, which never goes away in between.
TEST(OpeningProgressWindow, AStepGoingOnToItsNextPartKeepsTheWindowUp)
{
    OpeningProgressDialog progress(nullptr);
    progress.step_started(QStringLiteral("Copying..."), 100);
    progress.step_advanced(100);
    OpeningProgressWindow* window = progress.window();
    ASSERT_NE(window, nullptr);
    struct HideCount : QObject {
        int hides = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            hides += event->type() == QEvent::Hide;
            return false;
        }
    } watch;
    window->installEventFilter(&watch);

    progress.step_started(QStringLiteral("Checking the copy..."), 0);

    EXPECT_EQ(watch.hides, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->text_label()->text(), QStringLiteral("Checking the copy..."));
    EXPECT_EQ(window->progress_bar()->maximum(), 0);
    progress.step_finished();
    EXPECT_EQ(watch.hides, 1);
    EXPECT_EQ(progress_windows_shown(), 0);
    window->removeEventFilter(&watch);
}

// The step's figures are told from inside the book's own statements, with its write lock held:
// the window is painted, but no timer runs (one could reach the book) until the opening is over.
TEST(OpeningProgressWindow, NoTimerRunsWhileTheStepIsUnderWay)
{
    int fired = 0;
    QTimer before_the_step;
    QTimer during_the_step;
    for (QTimer* timer : {&before_the_step, &during_the_step}) {
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [&fired] { ++fired; });
    }
    before_the_step.start(0);
    OpeningProgressDialog progress(nullptr);
    progress.step_started(QStringLiteral("Counting..."), 100);
    during_the_step.start(0);
    for (int done = 10; done <= 100; done += 10)
        progress.step_advanced(done);
    EXPECT_EQ(progress.window()->progress_bar()->value(), 100);
    progress.step_finished();
    EXPECT_EQ(fired, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 2);
}

// A small book's step (1,500 journals) that runs longer than a moment shows the window too.
TEST(OpeningProgressWindow, AnOlderBooksOpeningShowsItWhileItCounts)
{
    testing_support::TempDatabase temp;
    testing_support::generate_book(temp.db());
    testing_support::drop_kept_totals(temp.db());
    temp.db().close();

    WatchedProgressDialog progress;
    open_mode_database(QStringLiteral("bookkeeping_test.db"), temp.folder(), nullptr, &progress)->close();
    const QString counting = QStringLiteral("Counting this book's journals by day for the reports (once)...");
    QVector<WatchedProgressDialog::Seen> counted;
    for (const WatchedProgressDialog::Seen& seen : progress.seen) {
        EXPECT_TRUE(seen.visible && seen.modal) << seen.text.toStdString();
        if (seen.text == counting)
            counted.append(seen);
    }
    ASSERT_GE(counted.size(), 3);
    EXPECT_EQ(counted.first().value, 0);
    EXPECT_EQ(counted.last().value, counted.last().maximum);
    EXPECT_GT(counted.last().maximum, 5000);
    EXPECT_EQ(progress_windows_shown(), 0);
}
