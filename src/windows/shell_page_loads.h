#pragma once

#include "storage/opening_state.h"

#include <QDate>
#include <QHash>
#include <QString>

class DatabaseService;
class QWidget;

// What each built page of the main window last loaded: the database object, how far its data
// had come, and the day (statuses such as "Overdue" follow the date). A switch back to a page
// loads it again only when one of them has changed.
class PageLoadRecord {
public:
    // The page has loaded from `db` just now. Throws when the database cannot be read.
    void mark_loaded(const QString& page_id, DatabaseService* db);
    void forget(const QString& page_id);
    void clear();
    // Throws when the database cannot be read.
    bool is_up_to_date(const QString& page_id, DatabaseService* db) const;

private:
    struct LoadedData {
        const DatabaseService* db = nullptr;
        DataVersion version;
        QDate day;
        bool operator==(const LoadedData& other) const
        {
            return db == other.db && version == other.version && day == other.day;
        }
    };
    static LoadedData _now(DatabaseService* db);

    QHash<QString, LoadedData> loaded_;
};

// The loaders a refresh calls by the page's class, for pages whose own refresh does not
// already reload what they show.
void call_page_loaders(QWidget* page);
