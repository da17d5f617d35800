#include "core/thread_answers.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <deque>
#include <utility>

namespace {

struct HeldAnswer {
    QPointer<QObject> receiver;
    std::function<void()> answer;
};

// Holds and the answers they keep back are counted on the thread whose event loop runs them.
thread_local int holds = 0;
thread_local std::deque<HeldAnswer> held;

}  // namespace

AnswerHold::AnswerHold() { ++holds; }

AnswerHold::~AnswerHold()
{
    if (--holds > 0)
        return;
    // Posted again rather than run here: the work that held them has not returned to its caller
    // yet (an opening's books are not the window's until it has).
    std::deque<HeldAnswer> waiting;
    waiting.swap(held);
    for (HeldAnswer& answer : waiting) {
        if (answer.receiver)
            post_thread_answer(answer.receiver, std::move(answer.answer));
    }
}

bool AnswerHold::active() { return holds > 0; }

void post_thread_answer(QObject* receiver, std::function<void()> answer)
{
    QMetaObject::invokeMethod(
        receiver,
        [receiver, answer = std::move(answer)]() mutable { run_thread_answer(receiver, std::move(answer)); },
        Qt::QueuedConnection);
}

void run_thread_answer(QObject* receiver, std::function<void()> answer)
{
    if (!answer)
        return;
    if (AnswerHold::active()) {
        held.push_back({QPointer<QObject>(receiver), std::move(answer)});
        return;
    }
    answer();
}
