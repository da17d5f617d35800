#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class DatabaseService;

// The one description of the database layout. Table creation, the in-place column additions
// and the migrations all build their SQL from it, so a new file and an upgraded one cannot
// drift apart.
namespace schema {

// The layout's version, stamped in every file's user_version at its opening. A file with a
// higher number was written by a newer program, whose tables this one may not know.
constexpr int kLayoutVersion = 1;

struct Column {
    const char* name;
    // Type, constraints and default, as the column is created.
    const char* definition;
    // "table(column)" and any action, or nullptr.
    const char* references = nullptr;
    // Appended to an existing table by a migration step rather than created with it.
    bool appended = false;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    // Table constraints (UNIQUE pairs).
    std::vector<const char*> constraints;
};

struct Index {
    const char* name;
    const char* table;
    const char* columns;
    // A partial index's condition; empty for an index of every row.
    QString where = QString();
};

// Every table, in creation order; `branding_assets` (created by a migration) comes last.
const std::vector<Table>& tables();
const Table& table(const QString& name);
const Column& column(const QString& table_name, const QString& column_name);

// CREATE TABLE IF NOT EXISTS with the created columns, or, with `with_appended`, every column.
// `as_name` creates the layout under another name; `omit` leaves columns out.
QString create_table_sql(const Table& table, bool with_appended = false, const QString& as_name = QString(),
                         const QStringList& omit = {});

// The named indexes and the ones the ledger needs to be fast.
const std::vector<Index>& indexes();
const Index& index(const QString& name);
QString create_index_sql(const Index& index);
// Whether the file holds the index on other columns than the layout's (an older layout's).
bool index_has_other_columns(DatabaseService& db, const Index& index);

// Whether opening a file whose table lacks this column adds it (the columns later versions
// appended, and those older layouts lacked that the opening adds in place), so a file without
// it is still whole.
bool added_when_missing(const QString& table_name, const QString& column_name);
// Whether `columns` are those of the first exchange_rates layout (a rate between two named
// currencies), which the opening rebuilds into the present one.
bool is_old_exchange_rates_layout(const QStringList& columns);

// The column names of a table as the engine reports them; empty when the table is missing.
QStringList table_columns(DatabaseService& db, const QString& table_name);
bool table_exists(DatabaseService& db, const QString& table_name);
// Appends a column of the layout when the table lacks it; true when it was added. An added
// column carries its type and default but no foreign key: existing rows may hold values the
// referenced table lacks.
bool add_column_if_missing(DatabaseService& db, const QString& table_name, const QString& column_name);

// The lines of inter-bank transfers (no nominal code, or 5001) that carry no link to their
// journal, on bank_transactions' own columns: the condition of the partial index
// idx_bank_transactions_unlinked_transfers, so a query that names it reads that index alone.
QString unlinked_transfer_lines_condition();

// The app_settings key that marks a book whose transfer lines its opening has read once for their
// links (ledger/transfer_linking.h); the migration that adds the link column takes it away.
QString transfers_linked_key();

// The seeded e-mail templates: type, subject and body.
struct EmailTemplate {
    QString template_type;
    QString subject;
    QString body;
};
std::vector<EmailTemplate> default_email_templates();

}  // namespace schema
