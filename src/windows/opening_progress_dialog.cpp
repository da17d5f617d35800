#include "windows/opening_progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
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

void OpeningProgressWindow::make_ready()
{
    ensurePolished();
    adjustSize();
    winId();
    QImage unseen(size(), QImage::Format_ARGB32_Premultiplied);
    render(&unseen);
}

void OpeningProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

OpeningProgressDialog::OpeningProgressDialog(QWidget* parent, qint64 show_after_ms)
    : parent_(parent), show_after_ms_(show_after_ms)
{
    // The first window of a process on a real display comes up a third of a second or more after
    // it is asked to show: made now, that is paid before the opening's first step begins.
    window_ = new OpeningProgressWindow(parent_ && parent_->isVisible() ? parent_.data() : nullptr,
                                        QStringLiteral("Opening the books..."), 0);
    window_->make_ready();
}

OpeningProgressDialog::~OpeningProgressDialog()
{
    step_finished();
    delete window_.data();
}

void OpeningProgressDialog::step_started(const QString& what, qint64 total)
{
    // A step going on to its next part keeps the window up: it is only told anew.
    if (!window_)
        return;
    unit_ = std::max<qint64>(1, total / std::numeric_limits<int>::max() + 1);
    window_->text_label()->setText(what);
    window_->progress_bar()->setRange(0, static_cast<int>(std::max<qint64>(0, total) / unit_));
    window_->progress_bar()->setValue(0);
    window_->adjustSize();
    // A wrapped text takes the lines of the window's own width, not of the label's guess at one:
    // no empty band above it.
    if (window_->hasHeightForWidth())
        window_->resize(window_->width(), window_->heightForWidth(window_->width()));
    window_->show();
    window_->repaint();
    // Once, so the window is on screen at once. Told from inside the opening's statements, while
    // nothing else holds its connection yet; it may hold the book's write lock: clicks, keys and
    // timers wait until it ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

void OpeningProgressDialog::step_advanced(qint64 done)
{
    if (!window_ || !window_->isVisible())
        return;
    QProgressBar* bar = window_->progress_bar();
    if (bar->maximum() > 0)
        bar->setValue(static_cast<int>(std::min<qint64>(done / unit_, bar->maximum())));
    // Painted at once, without the event loop: told from inside the book's statements.
    window_->repaint();
}

void OpeningProgressDialog::step_finished()
{
    if (window_)
        window_->hide();
}
