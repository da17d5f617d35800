#include "windows/page_map.h"

void PageMap::insert(const QString& page_id, BasePage* page)
{
    for (Entry& entry : entries_) {
        if (entry.first == page_id) {
            entry.second = page;
            return;
        }
    }
    entries_.emplace_back(page_id, page);
}

BasePage* PageMap::value(const QString& page_id) const
{
    for (const Entry& entry : entries_) {
        if (entry.first == page_id)
            return entry.second.data();
    }
    return nullptr;
}

QString PageMap::id_of(const QWidget* page) const
{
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
