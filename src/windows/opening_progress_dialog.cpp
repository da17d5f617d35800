#include "windows/opening_progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

OpeningProgressWindow::OpeningProgressWindow(QWidget* parent, const QString& what, int maximum)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Opening the Books"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    text_label_ = new QLabel(what, this);
    text_label_->setTextFormat(Qt::PlainText);
    text_label_->setWordWrap(true);
    layout->addWidget(text_label_);
    progress_bar_ = new QProgressBar(this);
    progress_bar_->setRange(0, maximum);
    progress_bar_->setValue(0);
    layout->addWidget(progress_bar_);
    setMinimumWidth(440);
}

void OpeningProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

OpeningProgressDialog::OpeningProgressDialog(QWidget* parent, qint64 show_after_ms)
    : parent_(parent), show_after_ms_(show_after_ms)
{
}

OpeningProgressDialog::~OpeningProgressDialog() { step_finished(); }

void OpeningProgressDialog::step_started(const QString& what, qint64 total)
{
    step_finished();
    unit_ = std::max<qint64>(1, total / std::numeric_limits<int>::max() + 1);
    QWidget* over = parent_ && parent_->isVisible() ? parent_.data() : nullptr;
    window_ = new OpeningProgressWindow(over, what, static_cast<int>(std::max<qint64>(0, total) / unit_));
    window_->show();
    window_->repaint();
    // Once, so the window is on screen at once. Told from inside the opening's statements, while
    // nothing else holds its connection yet; it may hold the book's write lock: clicks, keys and
    // timers wait until it ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

void OpeningProgressDialog::step_advanced(qint64 done)
{
    if (!window_)
        return;
    QProgressBar* bar = window_->progress_bar();
    if (bar->maximum() > 0)
        bar->setValue(static_cast<int>(std::min<qint64>(done / unit_, bar->maximum())));
    // Painted at once, without the event loop: told from inside the book's statements.
    window_->repaint();
}

void OpeningProgressDialog::step_finished()
{
    if (!window_)
        return;
    window_->hide();
    delete window_.data();
}
