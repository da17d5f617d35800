#pragma once

#include "core/thread_answers.h"
#include "storage/opening_progress.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// The window over a slow step of a book's opening: what is being done, with a bar of how far it
// has come (a moving bar when that cannot be told). It comes up once the step has run a moment
// and is gone when the step ends; it has no button and cannot be closed, as the opening cannot stop
// half-way. It is painted anew as the step goes on; clicks, keys and timers wait until it is over.
class OpeningProgressWindow : public QDialog {
    Q_OBJECT
public:
    OpeningProgressWindow(QWidget* parent, const QString& what, int maximum);

    QLabel* text_label() const { return text_label_; }
    QProgressBar* progress_bar() const { return progress_bar_; }

    // Made on the display, laid out and painted off screen, without being shown: what the first
    // window of the process costs (the display's GL set-up, the fonts, the style) is paid here,
    // and showing it later only maps it.
    void make_ready();

    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* text_label_;
    QProgressBar* progress_bar_;
};

// What the shell gives the opening of a book to tell its slow steps to: each step told shows the
// window (over `parent` when that is on screen), which is made ready, hidden, before the opening
// begins, so that it is on screen in time for the first step too. Thread answers wait while it
// lives: painting the window lets events run inside the opening.
class OpeningProgressDialog : public OpeningProgress {
public:
    explicit OpeningProgressDialog(QWidget* parent, qint64 show_after_ms = OpeningProgress::kShowAfterMs);
    ~OpeningProgressDialog() override;
    OpeningProgressDialog(const OpeningProgressDialog&) = delete;
    OpeningProgressDialog& operator=(const OpeningProgressDialog&) = delete;

    void step_started(const QString& what, qint64 total) override;
    void step_advanced(qint64 done) override;
    void step_finished() override;
    qint64 show_after_ms() const override { return show_after_ms_; }

    // The window: hidden but for the step under way.
    OpeningProgressWindow* window() const { return window_; }

private:
    AnswerHold answers_held_;
    QPointer<QWidget> parent_;
    qint64 show_after_ms_;
    QPointer<OpeningProgressWindow> window_;
    // The bar counts in whole numbers: a total past their range is counted in larger units.
    qint64 unit_ = 1;
};
