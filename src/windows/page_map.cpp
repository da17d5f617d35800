/*
 * Keeps an ordered list of page ids, each with a guarded pointer that is null until its page is
 * built. Lookups walk the list from the front, and ensure() calls the builder for an id on first
 * use and stores what it gets.
 */
#include "windows/page_map.h"

void PageMap::add_id(const QString& page_id)
{
    for (const Entry& entry : entries_) {
        if (entry.first == page_id)
            return;
    }
    // The null entry fixes the id's place in the order before its page exists.
    entries_.emplace_back(page_id, nullptr);
}

void PageMap::insert(const QString& page_id, BasePage* page)
{
    for (Entry& entry : entries_) {
        if (entry.first == page_id) {
            // Replaced in place, so the order holds; the page that was there before is not
            // deleted.
            entry.second = page;
            return;
        }
    }
    entries_.emplace_back(page_id, page);
}

bool PageMap::contains(const QString& page_id) const
{
    for (const Entry& entry : entries_) {
        if (entry.first == page_id)
            return true;
    }
    return false;
}

BasePage* PageMap::value(const QString& page_id) const
{
    for (const Entry& entry : entries_) {
        // Null also when a built page has since been deleted, so ensure() would build it again.
        if (entry.first == page_id)
            return entry.second.data();
    }
    return nullptr;
}

BasePage* PageMap::ensure(const QString& page_id)
{
    if (BasePage* page = value(page_id))
        return page;
    if (!contains(page_id) || !builder_ || building_.contains(page_id))
        return nullptr;
    building_.insert(page_id);
    BasePage* page = nullptr;
    try {
        page = builder_(page_id);
    } catch (...) {
        // Taken off on failure too; otherwise every later request for this page would be refused
        // as still being built.
        building_.remove(page_id);
        throw;
    }
    building_.remove(page_id);
    // A null result is not stored, so the next request tries the builder again.
    if (page)
        insert(page_id, page);
    return page;
}

QString PageMap::id_of(const QWidget* page) const
{
    // Without this, null would match the first page not yet built and return its id.
    if (!page)
        return QString();
    for (const Entry& entry : entries_) {
        if (entry.second.data() == page)
            return entry.first;
    }
    return QString();
}

QStringList PageMap::ids() const
{
    QStringList ids;
    for (const Entry& entry : entries_)
        ids.append(entry.first);
    return ids;
}

std::vector<PageMap::Entry> PageMap::entries() const
{
    // A copy, so callers may build or insert pages while they go through it.
    std::vector<Entry> built_pages;
    for (const Entry& entry : entries_) {
        if (entry.second)
            built_pages.push_back(entry);
    }
    return built_pages;
}
