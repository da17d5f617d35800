#pragma once

#include "storage/database.h"

#include <QMap>
#include <QString>
#include <QVector>

// The number format and start number of invoices, estimates, credit notes and debit notes, kept
// as app settings by the admin page. The numbering service reads the start numbers; the formats
// are kept and shown again only.
namespace numbering_settings {

struct Field {
    QString key;
    QString default_value;
};

// The eight keys in the order they are written: each type's format, then its start.
const QVector<Field>& fields();

// Key to value: the stored text, or the default while the key is absent or empty.
QMap<QString, QString> load(DatabaseService& db);
// Writes all eight in one transaction; an empty field stores its default. Any text is stored.
SettingsWriteResult save(DatabaseService& db, const QMap<QString, QString>& values);

}  // namespace numbering_settings
