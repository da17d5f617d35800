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
// Answers taken from the event loop that have not run: those a hold keeps back, and once it has
// ended, until they have run, every answer that comes after them.
thread_local std::deque<HeldAnswer> waiting;

void run_waiting_answers()
{
    // An answer may start work that holds again: the rest wait for that hold's end.
    while (!waiting.empty() && !AnswerHold::active()) {
        HeldAnswer next = std::move(waiting.front());
        waiting.pop_front();
        if (next.receiver)
            next.answer();
    }
}

}  // namespace

AnswerHold::AnswerHold() { ++holds; }

AnswerHold::~AnswerHold()
{
    if (--holds > 0)
        return;
    // Run from the event loop rather than here: the work that held them has not returned to its
    // caller yet (an opening's books are not the window's until it has). Each receiver is asked,
    // so that one gone meanwhile does not keep the others waiting.
    for (const HeldAnswer& answer : waiting) {
        if (answer.receiver)
            QMetaObject::invokeMethod(answer.receiver, [] { run_waiting_answers(); }, Qt::QueuedConnection);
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
    // Behind the answers still waiting, which came before it: an answer queued during a hold, or
    // posted after it, never overtakes those the hold kept back.
    if (AnswerHold::active() || !waiting.empty()) {
        waiting.push_back({QPointer<QObject>(receiver), std::move(answer)});
        run_waiting_answers();
        return;
    }
    answer();
}
