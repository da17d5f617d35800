#pragma once

#include "core/console.h"
#include "storage/database.h"
#include "support/qt_printers.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testing_support {

// Collects console lines while alive.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    const QStringList& lines() const { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }
    bool contains(const QString& fragment) const;
    void clear() { lines_.clear(); }

private:
    QStringList lines_;
};

// Points an environment variable (XDG_DATA_HOME, XDG_CONFIG_HOME) at a fresh temporary folder
// while alive, and puts the previous value back afterwards.
class ScopedFolderVariable {
public:
    explicit ScopedFolderVariable(const char* name);
    ~ScopedFolderVariable();
    ScopedFolderVariable(const ScopedFolderVariable&) = delete;
    ScopedFolderVariable& operator=(const ScopedFolderVariable&) = delete;
    QString path() const { return dir_.path(); }

private:
    QByteArray name_;
    QTemporaryDir dir_;
    QByteArray previous_;
    bool had_previous_;
};

// A database file of its own in a temporary folder, removed with the object.
class TempDatabase {
public:
    explicit TempDatabase(const QString& name = QStringLiteral("bookkeeping_test.db"));
    DatabaseService& db() { return *db_; }
    std::shared_ptr<DatabaseService> shared() { return db_; }
    QString folder() const { return dir_.path(); }
    QString path() const { return db_->db_path(); }
    // Closes and opens the same file again, as the program does at its next start.
    void reopen();

private:
    QTemporaryDir dir_;
    QString name_;
    std::shared_ptr<DatabaseService> db_;
};

// The bytes of a PNG picture of one colour, for logos and icons stored in a database or a file.
QByteArray png_bytes(int width, int height);

// A demo dataset as a version before transfer links saved it: its bank lines have no link column.
QJsonObject without_transfer_links(QJsonObject dataset);

}  // namespace testing_support
