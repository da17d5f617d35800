#pragma once

#include <QString>
#include <QtGlobal>

// The bytes of a database file and of its write-ahead log.
qint64 database_bytes(const QString& db_path);

// SQLite's page cache, in KiB, for a connection that reads much of the book at `db_path` (the
// store's own, the checks of a file from outside). With SQLite's default (about 2 MiB) every pass
// over a large book (the ledger's reports read it whole, often several times per screen), and each
// index lookup of its integrity check, reads the file again through the system. Sized to the file
// and its log, between the default and 64 MiB, so a small book never holds a large cache.
qint64 book_page_cache_kib(const QString& db_path);
