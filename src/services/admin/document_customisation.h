#pragma once

#include "storage/database.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The texts, colours and switches of four kinds of printed document, kept as app settings
// "{doc}_{setting}" by the admin page and read by the sales and purchase documents.
namespace document_customisation {

enum class Kind { Text, Colour, Switch };

struct Setting {
    QString suffix;  // the key is "{doc}_{suffix}"
    Kind kind;
    QString default_value;
};

// The document types in the order of the page's inner tabs, with their tab titles.
const QVector<QPair<QString, QString>>& document_types();
// The eight settings of a document type, in the order they are written.
const QVector<Setting>& settings();
QString key(const QString& doc_type, const Setting& setting);

// Key to stored value, or the default while absent or empty, for all 32 keys.
QMap<QString, QString> load(DatabaseService& db);
// Writes all 32 keys, document type by document type, in one transaction. An empty colour
// stores its default (one of blanks is stored as typed); switches are "1" or "0".
SettingsWriteResult save(DatabaseService& db, const QMap<QString, QString>& values);

}  // namespace document_customisation
