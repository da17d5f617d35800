#pragma once

#include "windows/base_page.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// The main window's pages by id, in the order of the sidebar. A page is built the first time
// something asks for it (get, ensure), not before: a large book makes every page slow to build,
// and most sessions visit few of them.
class PageMap {
public:
    using Entry = std::pair<QString, QPointer<BasePage>>;
    // Builds the page of an id; null when it cannot be built.
    using Builder = std::function<BasePage*(const QString& page_id)>;

    void set_builder(Builder builder) { builder_ = std::move(builder); }
    // An id whose page is built at its first use.
    void add_id(const QString& page_id);
    // An id with its page, already built.
    void insert(const QString& page_id, BasePage* page);
    void clear() { entries_.clear(); }

    // Whether the id is one of the map's, built or not.
    bool contains(const QString& page_id) const;
    // The page of the id when it has been built, else null; never builds.
    BasePage* value(const QString& page_id) const;
    // The page of the id, built now when it was not yet; null for an id the map does not know
    // or a page that cannot be built.
    BasePage* ensure(const QString& page_id);
    // The page of the id when it is of class Page, built now when needed. Pages do not reach
    // one another through it: they announce changes through the book events.
    template <typename Page>
    Page* get(const QString& page_id)
    {
        return qobject_cast<Page*>(ensure(page_id));
    }
    // The page of the id when it is of class Page and has been built, else null; never builds.
    template <typename Page>
    Page* built(const QString& page_id) const
    {
        return qobject_cast<Page*>(value(page_id));
    }
    // The id of a page of the map, or empty.
    QString id_of(const QWidget* page) const;

    // Every id, built or not, in order.
    QStringList ids() const;
    // The pages built so far, in the order of their ids.
    std::vector<Entry> entries() const;
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
    Builder builder_;
    // Ids whose page is being built: a page that asks for itself while it is built gets null.
    QSet<QString> building_;
};
