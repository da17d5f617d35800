#pragma once

#include <QString>
#include <QStringList>

// The beginnings of description and reference by which the journals list tells the journals the
// program wrote from documents and bank lines. They live with the layout because the hide
// switch's test is kept in an index (idx_journal_entries_shown), so the list and its count read
// only the journals the switch leaves, never every journal's text.
namespace system_journals {

const QStringList& description_prefixes();
const QStringList& reference_prefixes();
// The one reference the test matches whole.
inline QString exact_reference() { return QStringLiteral("CT"); }

// The hide switch's test as an SQL condition on the columns of journal_entries, reached through
// `table` ("je", or empty for bare column names): true for the journals it hides. SQLite's LIKE
// folds ASCII letters only, as the test does; no prefix holds LIKE's wildcards. A query that
// says "NOT (" this ")" as one of its AND-ed terms reads the shown journals from the index.
QString hidden_condition(const QString& table = QString());

}  // namespace system_journals
