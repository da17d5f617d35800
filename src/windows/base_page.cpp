/*
 * Connects a page to the book's change signal and decides when its reloads run. Reactions
 * registered by the page are marked stale when another page announces a matching kind, gathering
 * the ids of the changed records as they come. Stale marks are worked off at once if the page is
 * on show; otherwise they wait for its next show event or a call to reload_if_stale(). A page
 * without a host hears no changes, announces none and may always modify.
 */
#include "windows/base_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "ledger/document_activity_log.h"
#include "storage/database.h"
#include "windows/page_host.h"

#include <algorithm>

namespace {

// A page whose reload fails keeps what it shows; the next page still reloads.
void guarded_reload(const std::function<void()>& reload)
{
    try {
        reload();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Reload after a change failed: ") + error_text(error));
    }
}

}  // namespace

BasePage::BasePage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window, QWidget* parent)
    : QWidget(parent), parent_window(parent_window), db(std::move(db_service)), host_(page_host_of(parent_window))
{
    if (host_)
        connect(&host_->book_events(), &BookEvents::changed, this, &BasePage::_on_book_changed);
}

void BasePage::set_database(std::shared_ptr<DatabaseService> new_db) { db = std::move(new_db); }

bool BasePage::ensure_can_modify() { return host_ == nullptr || host_->ensure_can_modify(this); }

bool BasePage::can_modify() const { return host_ == nullptr || host_->can_modify(); }

QString BasePage::current_user_name() const
{
    return activity_user_name(host_ ? host_->signed_in_user() : std::nullopt);
}

BookEvents* BasePage::book_events() const { return host_ ? &host_->book_events() : nullptr; }

void BasePage::announce(BookChange change, const ChangedRecords& records)
{
    // The page names itself as source, which is how _on_book_changed recognises and skips its own
    // change.
    if (host_)
        host_->book_events().announce(change, this, records);
}

void BasePage::reload_on(std::initializer_list<BookChange> kinds, std::function<void()> reload)
{
    reload_records_on(kinds, [reload = std::move(reload)](const ChangedRecords&) { reload(); });
}

void BasePage::reload_records_on(std::initializer_list<BookChange> kinds,
                                 std::function<void(const ChangedRecords&)> reload)
{
    reactions_.push_back(Reaction{std::vector<BookChange>(kinds), std::move(reload)});
}

void BasePage::refresh_on(std::initializer_list<BookChange> kinds)
{
    // The empty function marks a reaction that _run_stale_reloads answers with refresh().
    reactions_.push_back(Reaction{std::vector<BookChange>(kinds), {}});
}

void BasePage::_on_book_changed(BookChange change, const QObject* source, const ChangedRecords& records)
{
    if (source == this)
        return;
    bool any = false;
    // Marks refresh() itself as due. The reactions below are marked as well only if they list this
    // kind themselves.
    if (change == BookChange::everything) {
        refresh_stale_ = true;
        any = true;
    }
    for (Reaction& reaction : reactions_) {
        if (std::find(reaction.kinds.begin(), reaction.kinds.end(), change) == reaction.kinds.end())
            continue;
        // The first mark since the last run starts from an empty set, dropping ids already dealt
        // with. Later ones add to it: {3} followed by {3, 7} gives {3, 7}.
        if (!reaction.stale)
            reaction.records = QSet<qint64>();
        reaction.stale = true;
        // A change that names no records means any of them. That widens the reaction for good
        // until it runs, since ids arriving later have no set to join.
        if (!records)
            reaction.records.reset();
        else if (reaction.records)
            reaction.records->unite(*records);
        any = true;
    }
    if (any && _on_show())
        _run_stale_reloads();
}

bool BasePage::is_stale() const
{
    return refresh_stale_ ||
           std::any_of(reactions_.begin(), reactions_.end(), [](const Reaction& reaction) { return reaction.stale; });
}

void BasePage::reload_if_stale()
{
    if (is_stale())
        _run_stale_reloads();
}

void BasePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload_if_stale();
}

// Decides whether a reload should run now or wait.
bool BasePage::_on_show() const
{
    if (window()->isVisible())
        return isVisible();
    // Before the window is shown isVisible() is false for every page, and isHidden() is true even
    // for widgets merely not shown yet. The explicit attribute picks out those hidden on purpose,
    // such as the other pages of a stack.
    for (const QWidget* widget = this; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    }
    return true;
}

void BasePage::_run_stale_reloads()
{
    // Marks are cleared before each reload: a reload that announces in turn does not run
    // itself again.
    bool refreshed = false;
    // Shared by the `everything` mark and all reactions without a reload of their own, so one run
    // calls refresh() at most once, even if it fails.
    auto refresh_once = [this, &refreshed] {
        if (!refreshed)
            guarded_reload([this] { refresh(); });
        refreshed = true;
    };
    if (refresh_stale_) {
        refresh_stale_ = false;
        refresh_once();
    }
    for (std::size_t i = 0; i < reactions_.size(); ++i) {
        if (!reactions_[i].stale)
            continue;
        reactions_[i].stale = false;
        // Copied because the reload may set off announcements from other pages, and those can mark
        // this reaction anew and change its set while the reload is still reading it.
        const ChangedRecords records = reactions_[i].records;
        // A reload that throws is only logged. Its mark is already cleared, so it waits for the
        // next matching change instead of being retried each time the page is shown.
        if (reactions_[i].reload)
            guarded_reload([&] { reactions_[i].reload(records); });
        else
            refresh_once();
    }
}
