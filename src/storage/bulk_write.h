#pragma once

#include <QVariant>
#include <QtGlobal>

class DatabaseService;
class SqliteConnection;

// For the length of one write of many rows (an import): the savepoints' journals are kept in
// memory, not in a temporary file written again on every row, and the page cache may grow to
// `kPageCacheKib`, so the transaction's changed pages are not written out to the book before it
// ends. Both go back to what they were when the scope ends. It has to begin outside a
// transaction (SQLite keeps its temporary storage while one is open); inside one it does nothing.
class BulkWriteScope {
public:
    // 256 MiB. Pages are taken only as they are changed, so a small import takes little.
    static constexpr qint64 kPageCacheKib = 256 * 1024;

    explicit BulkWriteScope(DatabaseService& db);
    ~BulkWriteScope();
    BulkWriteScope(const BulkWriteScope&) = delete;
    BulkWriteScope& operator=(const BulkWriteScope&) = delete;

private:
    DatabaseService& db_;
    // The connection the settings were changed on; a reopened one starts from its own.
    SqliteConnection* connection_ = nullptr;
    QVariant cache_size_;
    QVariant temp_store_;
};
