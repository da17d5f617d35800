#pragma once

#include <functional>

class QObject;

// What a thread hands back to the window runs from the window's event loop, but never inside
// work that lets events run while it holds the books: an opening whose window is painted, an
// import behind its progress window. Run there, an answer would wait on that work's write lock
// (and fail after the busy time-out) or read its writes half done. While an AnswerHold lives on
// a thread, the answers for that thread wait; once the last hold ends they run from the event loop
// after the work has returned, in the order they came, before any answer that came after them.
class AnswerHold {
public:
    AnswerHold();
    ~AnswerHold();
    AnswerHold(const AnswerHold&) = delete;
    AnswerHold& operator=(const AnswerHold&) = delete;

    // Whether a hold lives on the calling thread.
    static bool active();
};

// Runs `answer` on `receiver`'s thread from its event loop, once no AnswerHold lives there;
// never once `receiver` is gone. Callable from any thread.
void post_thread_answer(QObject* receiver, std::function<void()> answer);

// The same on `receiver`'s own thread for an answer already taken from the event loop (a queued
// signal's slot): now, or once the holds end.
void run_thread_answer(QObject* receiver, std::function<void()> answer);
