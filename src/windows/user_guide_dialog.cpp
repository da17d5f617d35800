/*
 * Shows a guide's HTML in a modal dialog and marks the typed text wherever it occurs. The HTML
 * given at construction is kept unchanged, and a search starts by loading it again, so highlights
 * live only in the browser's current document. Typing drives the search through the field's
 * textChanged signal, and emptying the field leads back to the plain guide. Clicks on links are
 * handed to user_guide::link_action, which decides between opening, scrolling and refusing.
 */
#include "windows/user_guide_dialog.h"

#include "core/console.h"
#include "core/error_text.h"
#include "services/shell/user_guide.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QVBoxLayout>

UserGuideDialog::UserGuideDialog(const QString& title, const QString& html, QWidget* parent)
    : QDialog(parent), clean_html_(html)
{
    setWindowTitle(title);
    resize(900, 700);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* search_row = new QHBoxLayout();
    auto* search_label = new QLabel(QStringLiteral("🔍 Search:"), this);
    search_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    search_row->addWidget(search_label);
    search_input_ = new QLineEdit(this);
    search_input_->setPlaceholderText(QStringLiteral("Type to search in user guide..."));
    search_input_->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 6px; border: 1px solid #ddd; border-radius: 4px; }"));
    search_row->addWidget(search_input_, 1);
    clear_button_ = new QPushButton(QStringLiteral("Clear"), this);
    clear_button_->setMaximumWidth(80);
    search_row->addWidget(clear_button_);
    layout->addLayout(search_row);

    browser_ = new QTextBrowser(this);
    // Links go through _follow_link: the guide's text comes from a database file, so it must
    // not open local files or programs.
    browser_->setOpenExternalLinks(false);
    // With this off the browser does not navigate at all, not even to an anchor of the guide
    // itself. It only emits anchorClicked, so _follow_link has to do the scrolling as well.
    browser_->setOpenLinks(false);
    layout->addWidget(browser_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A dialog presses its first push button on Return in a field: Return in the search field
    // would clear the search or close the guide.
    clear_button_->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    layout->addWidget(buttons);

    connect(search_input_, &QLineEdit::textChanged, this, &UserGuideDialog::_search);
    connect(clear_button_, &QPushButton::clicked, this, &UserGuideDialog::_clear_search);
    connect(browser_, &QTextBrowser::anchorClicked, this, &UserGuideDialog::_follow_link);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    _show_clean_guide();
}

void UserGuideDialog::_show_clean_guide()
{
    browser_->setHtml(clean_html_);
    browser_->moveCursor(QTextCursor::Start);
    match_count_ = 0;
}

void UserGuideDialog::_search(const QString& text)
{
    try {
        if (text.trimmed().isEmpty()) {
            _show_clean_guide();
            return;
        }
        // Back to the clean guide first, so earlier highlights go.
        browser_->setHtml(clean_html_);
        // Reset before searching, because the return for no matches would otherwise leave the
        // previous search's count standing.
        match_count_ = 0;
        const QVector<QTextCursor> matches = user_guide::find_matches(*browser_->document(), text);
        if (matches.isEmpty())
            return;
        QTextCharFormat highlight;
        highlight.setBackground(QColor(255, 255, 0, 180));
        // The cursor is copied because mergeCharFormat is not const; the copy still edits the same
        // document. Merging sets the background alone and keeps the guide's own bold text and
        // colours.
        for (QTextCursor match : matches)
            match.mergeCharFormat(highlight);
        match_count_ = matches.size();
        // A cursor with a position but no selection scrolls to the first match without the
        // selection colour covering its highlight.
        QTextCursor first(browser_->document());
        first.setPosition(matches.first().selectionStart());
        browser_->setTextCursor(first);
        browser_->ensureCursorVisible();
    } catch (const std::exception& error) {
        // An exception must not leave a slot and pass through Qt's event loop, so it ends here as
        // a console line.
        console::print(QStringLiteral("Error searching user guide: ") + error_text(error));
    }
}

void UserGuideDialog::_clear_search()
{
    // Emptying the field runs the search, which shows the clean guide.
    search_input_->clear();
    // clear() emits textChanged only if the field held something. With an empty field this call
    // alone brings the reader back to the top.
    _show_clean_guide();
}

void UserGuideDialog::_follow_link(const QUrl& url)
{
    switch (user_guide::link_action(url)) {
    case user_guide::LinkAction::OpenExternally:
        QDesktopServices::openUrl(url);
        break;
    case user_guide::LinkAction::MoveWithinGuide:
        // A bare "#" link has no fragment and leaves the view where it is.
        if (!url.fragment().isEmpty())
            browser_->scrollToAnchor(url.fragment());
        break;
    case user_guide::LinkAction::Ignore:
        console::print(QStringLiteral("Warning: User guide link not opened: ") + url.toString());
        break;
    }
}
