#pragma once

#include <QString>
#include <QStringList>

// The demo database of the packaged build must always be there and usable: the program starts
// in demo mode and reads its own branding from it. The safeguard puts the shipped sample back
// when the file is missing or broken, keeps the file read-only between uses, and lets a
// restore refuse to replace it. Outside the packaged build it does nothing.

struct DemoProtectionResult {
    bool success = false;
    QString message;
};

// Where the protected demo database lives; empty outside the packaged build.
QString get_demo_db_protected_path();
// An existing file that opens as a database holding what the demo book holds: a company, at
// least 50 chart-of-accounts rows, journals and bank transactions. Its size says nothing: the
// demo book is well under 1 MiB. The file is read as it lies and nothing beside it changes (what
// its write-ahead log holds unmerged is not seen).
bool _is_demo_db_with_data(const QString& path);
// The sample demo database shipped with the program; empty when there is none.
QString get_original_demo_db_path();
// Every file that search finds, in its order: when one is refused by the checks a file from
// outside passes, the next is taken. The files are only looked at: SQLite reads them as they
// lie, without their write-ahead logs, and nothing beside them changes.
QStringList original_demo_db_candidates();

DemoProtectionResult protect_demo_database();
bool is_demo_database_protected(const QString& db_path);
bool can_modify_demo_database(const QString& db_path);
bool ensure_demo_writable_for_operation();
bool restore_demo_protection();

bool make_read_only(const QString& file_path);
bool make_writable(const QString& file_path);
// SHA-256 of the file as lower-case hexadecimal; empty for a missing file.
QString calculate_file_hash(const QString& file_path);

// Every connection to the protected demo database is opened inside one of these: it makes the
// file writable and, when the outermost guard ends, read-only again. A connection opened in
// the window keeps its write access after it. Guards on any other path do nothing.
class DemoWritableGuard {
public:
    explicit DemoWritableGuard(const QString& db_path);
    ~DemoWritableGuard();
    DemoWritableGuard(const DemoWritableGuard&) = delete;
    DemoWritableGuard& operator=(const DemoWritableGuard&) = delete;

    bool active() const { return active_; }

private:
    bool active_ = false;
};
