/*
 * Gives tests a console sink, an environment variable and a database file that last as long as
 * their objects, and makes sample data for them.
 */
#include "support/fixtures.h"

#include "installation/database_opener.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

namespace testing_support {

ConsoleCapture::ConsoleCapture()
{
    console::set_sink([this](const QString& line) { lines_.append(line); });
}

// Clears the sink and does not restore an earlier one, so two captures must not overlap.
ConsoleCapture::~ConsoleCapture() { console::set_sink({}); }

bool ConsoleCapture::contains(const QString& fragment) const
{
    for (const QString& line : lines_) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

ScopedFolderVariable::ScopedFolderVariable(const char* name)
    : name_(name), previous_(qgetenv(name)), had_previous_(qEnvironmentVariableIsSet(name))
{
    qputenv(name_.constData(), dir_.path().toUtf8());
}

ScopedFolderVariable::~ScopedFolderVariable()
{
    // A variable set to nothing differs from an unset one, hence the flag beside the old value.
    if (had_previous_)
        qputenv(name_.constData(), previous_);
    else
        qunsetenv(name_.constData());
}

TempDatabase::TempDatabase(const QString& name) : name_(name) { db_ = open_mode_database(name_, dir_.path()); }

void TempDatabase::reopen()
{
    // Closed by hand, since someone holding shared() may keep the old service alive after the
    // reset.
    db_->close();
    db_.reset();
    db_ = open_mode_database(name_, dir_.path());
}

QByteArray png_bytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QJsonObject without_transfer_links(QJsonObject dataset)
{
    // The dataset came by value, so the caller's own keeps its links.
    QJsonArray lines;
    for (const QJsonValue& line : dataset.value(QStringLiteral("bank_transactions")).toArray()) {
        QJsonObject older = line.toObject();
        older.remove(QStringLiteral("transfer_journal_id"));
        lines.append(older);
    }
    dataset.insert(QStringLiteral("bank_transactions"), lines);
    return dataset;
}

}  // namespace testing_support
