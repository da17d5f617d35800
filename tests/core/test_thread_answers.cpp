#include "core/latest_job_runner.h"
#include "core/thread_answers.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Answers that come while a hold lives wait, in the order they came, until the last hold ends;
// then they run from the event loop, not inside the end of the work that held them. An answer
// whose receiver is gone by then never runs.
TEST(ThreadAnswers, AnswersWaitForTheLastHoldAndThenComeInOrderFromTheEventLoop)
{
    QStringList told;
    QObject receiver;
    auto gone = std::make_unique<QObject>();
    LatestJobRunner runner;
    {
        const AnswerHold work;
        runner.start([&told](const std::function<bool()>&) { return LatestJobRunner::Answer([&told] { told << "reading"; }); });
        runner.wait_until_answered();
        std::thread([&] {
            post_thread_answer(&receiver, [&told] { told << "first"; });
            post_thread_answer(gone.get(), [&told] { told << "gone"; });
            post_thread_answer(&receiver, [&told] { told << "second"; });
        }).join();
        {
            const AnswerHold nested;
            QCoreApplication::processEvents();
        }
        // The outer hold still lives.
        QCoreApplication::processEvents();
        EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(runner.is_pending());
        gone.reset();
    }
    EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char(' ')).toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QStringList({"reading", "first", "second"}));
    EXPECT_FALSE(runner.is_pending());

    // Without a hold an answer already taken from the event loop runs at once.
    run_thread_answer(&receiver, [&told] { told << "now"; });
    EXPECT_EQ(told.last(), QStringLiteral("now"));
}

// The answers a hold kept back keep their place: an answer still queued when the hold ends, or
// posted after it, or taken from the event loop before the held ones have run, comes after them.
TEST(ThreadAnswers, HeldAnswersComeBeforeAnswersThatCameAfterThem)
{
    QStringList told;
    QObject receiver;
    {
        const AnswerHold work;
        post_thread_answer(&receiver, [&told] { told << "held"; });
        QCoreApplication::processEvents();
        std::thread([&] { post_thread_answer(&receiver, [&told] { told << "queued"; }); }).join();
    }
    post_thread_answer(&receiver, [&told] { told << "after"; });
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QStringList({"held", "queued", "after"}));

    told.clear();
    {
        const AnswerHold work;
        post_thread_answer(&receiver, [&told] { told << "held"; });
        QCoreApplication::processEvents();
    }
    run_thread_answer(&receiver, [&told] { told << "taken"; });
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QStringList({"held", "taken"}));
}

}  // namespace
