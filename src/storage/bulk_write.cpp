#include "storage/bulk_write.h"

#include "core/console.h"
#include "storage/database.h"

BulkWriteScope::BulkWriteScope(DatabaseService& db) : db_(db)
{
    SqliteConnection& connection = db_.connection();
    if (connection.in_transaction())
        return;
    const auto pragma = [&connection](const char* name) {
        return connection.query(QStringLiteral("PRAGMA ") + QLatin1String(name)).first().first();
    };
    cache_size_ = pragma("cache_size");
    temp_store_ = pragma("temp_store");
    connection.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    connection_ = &connection;
    // A negative size is in KiB, a positive one in pages; only a smaller cache is raised.
    const qint64 cache = cache_size_.toLongLong();
    if (cache < 0 && -cache < kPageCacheKib)
        connection.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kPageCacheKib));
}

BulkWriteScope::~BulkWriteScope()
{
    if (!connection_ || !db_.is_open() || &db_.connection() != connection_)
        return;
    try {
        // Lowering the cache again frees what it took; the settings are the numbers read above.
        connection_->execute(QStringLiteral("PRAGMA cache_size = %1").arg(cache_size_.toLongLong()));
        if (!connection_->in_transaction())
            connection_->execute(QStringLiteral("PRAGMA temp_store = %1").arg(temp_store_.toLongLong()));
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: the connection's settings were not restored: ") + error.message());
    }
}
