#include "storage/page_cache.h"

#include <QFileInfo>

namespace {

constexpr qint64 kMinPageCacheKib = 2 * 1024;
constexpr qint64 kMaxPageCacheKib = 64 * 1024;

}  // namespace

qint64 database_bytes(const QString& db_path)
{
    return QFileInfo(db_path).size() + QFileInfo(db_path + QStringLiteral("-wal")).size();
}

qint64 book_page_cache_kib(const QString& db_path)
{
    const qint64 bytes = database_bytes(db_path);
    // A quarter more than the file leaves room for what the session writes.
    return qBound(kMinPageCacheKib, bytes / 1024 + bytes / 4096, kMaxPageCacheKib);
}
