#include "core/latest_job_runner.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

// Hands the latest answer to the runner's thread of origin, as the event loop would.
void deliver(LatestJobRunner& runner)
{
    runner.wait_until_answered();
    QCoreApplication::sendPostedEvents(&runner);
}

// A job replaced while it runs learns so and is never answered; the job after it is, on the
// runner's own thread; a cancelled job is not; a job that throws ends the wait without an answer.
TEST(LatestJobRunner, OnlyTheLatestJobIsAnswered)
{
    LatestJobRunner runner;
    QStringList told;
    std::promise<void> started;
    std::promise<void> go_on;
    std::shared_future<void> released = go_on.get_future().share();
    bool first_saw_abandonment = false;
    runner.start([&, released](const std::function<bool()>& abandoned) {
        started.set_value();
        released.wait();
        first_saw_abandonment = abandoned();
        return LatestJobRunner::Answer([&told] { told << "first"; });
    });
    started.get_future().wait();
    const auto caller = std::this_thread::get_id();
    runner.start([&](const std::function<bool()>& abandoned) {
        EXPECT_FALSE(abandoned());
        EXPECT_NE(std::this_thread::get_id(), caller);
        return LatestJobRunner::Answer([&told, caller] {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            told << "second";
        });
    });
    EXPECT_TRUE(runner.is_pending());
    go_on.set_value();
    deliver(runner);
    EXPECT_TRUE(first_saw_abandonment);
    EXPECT_EQ(told, QStringList{"second"});
    EXPECT_FALSE(runner.is_pending());

    runner.start([&](const std::function<bool()>&) { return LatestJobRunner::Answer([&told] { told << "cancelled"; }); });
    runner.cancel();
    EXPECT_FALSE(runner.is_pending());
    deliver(runner);
    EXPECT_EQ(told, QStringList{"second"});

    runner.start([](const std::function<bool()>&) -> LatestJobRunner::Answer { throw std::runtime_error("no"); });
    deliver(runner);
    EXPECT_FALSE(runner.is_pending());
    EXPECT_EQ(told, QStringList{"second"});
}

}  // namespace
