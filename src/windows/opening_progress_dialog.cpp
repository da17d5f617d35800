#include "windows/opening_progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Paints what changed; the user's clicks and keys wait until the opening is over.
void repaint_now() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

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

OpeningProgressDialog::OpeningProgressDialog(QWidget* parent, qint64 slow_step_rows)
    : parent_(parent), slow_step_rows_(slow_step_rows)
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
    // On screen before the step starts.
    repaint_now();
}

void OpeningProgressDialog::step_advanced(qint64 done)
{
    if (!window_)
        return;
    QProgressBar* bar = window_->progress_bar();
    if (bar->maximum() > 0)
        bar->setValue(static_cast<int>(std::min<qint64>(done / unit_, bar->maximum())));
    repaint_now();
}

void OpeningProgressDialog::step_finished()
{
    if (!window_)
        return;
    window_->hide();
    delete window_.data();
}
