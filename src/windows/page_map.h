#pragma once

#include "windows/base_page.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The main window's pages by id, in the order they were built.
class PageMap {
public:
    using Entry = std::pair<QString, QPointer<BasePage>>;

    void insert(const QString& page_id, BasePage* page);
    void clear() { entries_.clear(); }

    bool contains(const QString& page_id) const { return value(page_id) != nullptr; }
    // The page of the id, or null.
    BasePage* value(const QString& page_id) const;
    // The page of the id when it is of class Page, else null: how pages reach one another.
    template <typename Page>
    Page* get(const QString& page_id) const
    {
        return qobject_cast<Page*>(value(page_id));
    }
    // The id of a page of the map, or empty.
    QString id_of(const QWidget* page) const;

    QStringList ids() const;
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};
