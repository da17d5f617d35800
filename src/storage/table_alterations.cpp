#include "storage/table_alterations.h"

#include "storage/database_schema.h"
#include "storage/sqlite_connection.h"

#include <QHash>
#include <QVector>

#include <sqlite3.h>

#include <algorithm>

namespace schema {

namespace {

// A long check from outside is named by its start.
constexpr int kShownClauseLength = 80;

// One column as SQLite reads its declaration.
struct ColumnDeclaration {
    QString name;
    QString type;
    // As written ("'GBP'", "0"); null when the column has none.
    QString default_value;
    QString collation;
    // Place in the primary key, 0 when not in it.
    int key = 0;
    bool not_null = false;
    bool autoincrement = false;
    bool generated = false;
};

// A foreign key, a UNIQUE or PRIMARY KEY constraint, or a clause only the table's text shows:
// `match` compares, `text` names it.
struct Declared {
    QString match;
    QString text;
    // A UNIQUE constraint's columns; empty for anything else.
    QStringList unique_columns;
};

struct TableDeclaration {
    // By name in lower case: SQLite ignores the letter case of names.
    QHash<QString, ColumnDeclaration> columns;
    QStringList column_order;
    QVector<Declared> foreign_keys;
    QVector<Declared> keys;
    QVector<Declared> clauses;
};

// A default's words in one letter case, a quoted text as written.
QString default_match(const QString& value)
{
    const QString trimmed = value.trimmed();
    return trimmed.startsWith(QLatin1Char('\'')) ? trimmed : trimmed.toUpper();
}

QString declaration_text(const ColumnDeclaration& column)
{
    QStringList words;
    if (!column.type.isEmpty())
        words << column.type;
    if (column.key > 0)
        words << QStringLiteral("PRIMARY KEY");
    if (column.autoincrement)
        words << QStringLiteral("AUTOINCREMENT");
    if (column.not_null)
        words << QStringLiteral("NOT NULL");
    if (!column.default_value.isNull())
        words << QStringLiteral("DEFAULT ") + column.default_value.trimmed();
    if (column.collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
        words << QStringLiteral("COLLATE ") + column.collation;
    return words.join(QLatin1Char(' '));
}

// Whether a column of the file stores and compares as the program's does. A NOT NULL the
// program declares may be missing (older versions made fewer); a default, which decides what a
// row gets, may not.
bool stores_as(const ColumnDeclaration& found, const ColumnDeclaration& made)
{
    const bool same_default = found.default_value.isNull() == made.default_value.isNull() &&
                              (found.default_value.isNull() ||
                               default_match(found.default_value) == default_match(made.default_value));
    return found.type.compare(made.type, Qt::CaseInsensitive) == 0 && found.key == made.key &&
           found.autoincrement == made.autoincrement && (!found.not_null || made.not_null) && same_default &&
           found.collation.compare(made.collation, Qt::CaseInsensitive) == 0;
}

// A token of a CREATE TABLE statement: `match` holds a word or identifier in upper case without
// its quotes, a literal as written, any other character alone.
struct Token {
    int begin = 0;
    int end = 0;
    QString match;
    // A word as written, without quotes: only these are keywords.
    bool keyword = false;
};

bool is_word_character(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 0x7f; }

// The end of a quoted run opened at `at` by `open` and closed by `close`, a doubled close being
// part of it.
int quoted_end(const QString& sql, int at, QChar close)
{
    int i = at + 1;
    while (i < sql.size()) {
        if (sql.at(i) == close) {
            if (close != QLatin1Char(']') && i + 1 < sql.size() && sql.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return static_cast<int>(sql.size());
}

QVector<Token> tokens_of(const QString& sql)
{
    QVector<Token> tokens;
    int i = 0;
    const int size = static_cast<int>(sql.size());
    while (i < size) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (sql.midRef(i, 2) == QLatin1String("--")) {
            const int line_end = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i));
            i = line_end < 0 ? size : line_end + 1;
        } else if (sql.midRef(i, 2) == QLatin1String("/*")) {
            const int comment_end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
            i = comment_end < 0 ? size : comment_end + 2;
        } else if (c == QLatin1Char('\'')) {
            const int end = quoted_end(sql, i, c);
            tokens.append({i, end, sql.mid(i, end - i), false});
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = quoted_end(sql, i, close);
            QString name = sql.mid(i + 1, std::max(0, end - i - 2));
            if (close != QLatin1Char(']'))
                name.replace(QString(2, close), QString(close));
            tokens.append({i, end, name.toUpper(), false});
            i = end;
        } else if (is_word_character(c)) {
            int end = i + 1;
            while (end < size && is_word_character(sql.at(end)))
                ++end;
            tokens.append({i, end, sql.mid(i, end - i).toUpper(), true});
            i = end;
        } else {
            tokens.append({i, i + 1, QString(c), false});
            ++i;
        }
    }
    return tokens;
}

bool is_keyword(const QVector<Token>& tokens, int at, const char* word)
{
    return at >= 0 && at < tokens.size() && tokens.at(at).keyword && tokens.at(at).match == QLatin1String(word);
}

// The token closing the parenthesis opened at `open`; the last token when it is not closed.
int closing_parenthesis(const QVector<Token>& tokens, int open)
{
    int depth = 0;
    for (int i = open; i < tokens.size(); ++i) {
        if (tokens.at(i).match == QLatin1String("("))
            ++depth;
        else if (tokens.at(i).match == QLatin1String(")") && --depth == 0)
            return i;
    }
    return static_cast<int>(tokens.size()) - 1;
}

Declared declared_span(const QString& sql, const QVector<Token>& tokens, int first, int last)
{
    QStringList matches;
    for (int i = first; i <= last; ++i)
        matches << tokens.at(i).match;
    QString text = sql.mid(tokens.at(first).begin, tokens.at(last).end - tokens.at(first).begin).simplified();
    if (text.size() > kShownClauseLength)
        text = text.left(kShownClauseLength) + QStringLiteral("...");
    return {matches.join(QLatin1Char(' ')), text};
}

// What a CREATE TABLE statement says that SQLite's table lists do not: its checks, conflict
// clauses, deferred foreign keys and the options after its columns (WITHOUT ROWID, STRICT).
QVector<Declared> text_clauses(const QString& sql)
{
    const QVector<Token> tokens = tokens_of(sql);
    QVector<Declared> clauses;
    int open = 0;
    while (open < tokens.size() && tokens.at(open).match != QLatin1String("("))
        ++open;
    if (open >= tokens.size())
        return clauses;
    const int close = closing_parenthesis(tokens, open);
    for (int i = open + 1; i < close; ++i) {
        if (is_keyword(tokens, i, "CHECK") && i + 1 < close && tokens.at(i + 1).match == QLatin1String("(")) {
            const int end = closing_parenthesis(tokens, i + 1);
            clauses.append(declared_span(sql, tokens, i, end));
            i = end;
        } else if (is_keyword(tokens, i, "ON") && is_keyword(tokens, i + 1, "CONFLICT") && i + 2 < close) {
            clauses.append(declared_span(sql, tokens, i, i + 2));
            i += 2;
        } else if (is_keyword(tokens, i, "DEFERRABLE")) {
            const int first = is_keyword(tokens, i - 1, "NOT") ? i - 1 : i;
            const int last = is_keyword(tokens, i + 1, "INITIALLY") && i + 2 < close ? i + 2 : i;
            clauses.append(declared_span(sql, tokens, first, last));
            i = last;
        }
    }
    int option = close + 1;
    for (int i = close + 1; i <= tokens.size(); ++i) {
        if (i < tokens.size() && tokens.at(i).match != QLatin1String(",") && tokens.at(i).match != QLatin1String(";"))
            continue;
        if (i > option)
            clauses.append(declared_span(sql, tokens, option, i - 1));
        option = i + 1;
    }
    return clauses;
}

using Declarations = QHash<QString, TableDeclaration>;

QString listed_names(const QStringList& names) { return names.join(QStringLiteral(", ")); }

QVector<Declared> foreign_keys_of(SqliteConnection& connection, const QString& table, const Declarations* made)
{
    struct ForeignKey {
        QString parent;
        QStringList from;
        QStringList to;
        QString on_update;
        QString on_delete;
        QString match;
    };
    QVector<ForeignKey> keys;
    qint64 current = -1;
    connection.query_each(QStringLiteral("SELECT id, \"table\", \"from\", \"to\", on_update, on_delete, \"match\" "
                                         "FROM pragma_foreign_key_list(?) ORDER BY id, seq"),
                          {table}, [&keys, &current](const RowView& row) {
                              if (row.integer(0) != current) {
                                  current = row.integer(0);
                                  keys.append({row.text(1), {}, {}, row.text(4), row.text(5), row.text(6)});
                              }
                              keys.last().from << row.text(2);
                              if (!row.is_null(3))
                                  keys.last().to << row.text(3);
                          });
    QVector<Declared> declared;
    for (ForeignKey& key : keys) {
        // "REFERENCES t" alone names the parent's primary key.
        const auto parent = made ? made->constFind(key.parent.toLower()) : Declarations::const_iterator();
        if (key.to.isEmpty() && made && parent != made->constEnd()) {
            QVector<const ColumnDeclaration*> primary;
            for (const ColumnDeclaration& column : parent.value().columns) {
                if (column.key > 0)
                    primary.append(&column);
            }
            std::sort(primary.begin(), primary.end(), [](const auto* a, const auto* b) { return a->key < b->key; });
            for (const ColumnDeclaration* column : qAsConst(primary))
                key.to << column->name;
        }
        QString text = QStringLiteral("a foreign key from ") + listed_names(key.from) + QStringLiteral(" to ") +
                       key.parent;
        if (!key.to.isEmpty())
            text += QLatin1Char('(') + listed_names(key.to) + QLatin1Char(')');
        if (key.on_update.compare(QLatin1String("NO ACTION"), Qt::CaseInsensitive) != 0)
            text += QStringLiteral(" ON UPDATE ") + key.on_update;
        if (key.on_delete.compare(QLatin1String("NO ACTION"), Qt::CaseInsensitive) != 0)
            text += QStringLiteral(" ON DELETE ") + key.on_delete;
        if (key.match.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0)
            text += QStringLiteral(" MATCH ") + key.match;
        declared.append({text.toLower(), text});
    }
    return declared;
}

// The table's UNIQUE and PRIMARY KEY constraints and unique indexes, each with its columns'
// collations and order. A unique index decides, as a constraint does, which row a write
// replaces (INSERT OR REPLACE of a setting).
QVector<Declared> keys_of(SqliteConnection& connection, const QString& table)
{
    QVector<Declared> keys;
    const Records indexes = connection.query(QStringLiteral("SELECT name, origin FROM pragma_index_list(?) "
                                                            "WHERE origin IN ('u', 'pk') OR \"unique\" = 1 ORDER BY name"),
                                             {table});
    for (const Record& index : indexes) {
        QStringList columns;
        QStringList names;
        connection.query_each(QStringLiteral("SELECT name, coll, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 "
                                             "ORDER BY seqno"),
                              {index.value(QStringLiteral("name"))}, [&columns, &names](const RowView& row) {
                                  names << row.text(0);
                                  QString column = row.is_null(0) ? QStringLiteral("an expression") : row.text(0);
                                  if (row.text(1).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                                      column += QStringLiteral(" COLLATE ") + row.text(1);
                                  if (row.integer(2) != 0)
                                      column += QStringLiteral(" DESC");
                                  columns << column;
                              });
        const QString origin = index.value(QStringLiteral("origin")).toString();
        QString text = origin == QLatin1String("pk") ? QStringLiteral("PRIMARY KEY")
                       : origin == QLatin1String("u") ? QStringLiteral("UNIQUE")
                                                       : QStringLiteral("a unique index ") +
                                                             index.value(QStringLiteral("name")).toString();
        text += QStringLiteral(" (") + listed_names(columns) + QLatin1Char(')');
        keys.append({text.toLower(), text, origin == QLatin1String("u") ? names : QStringList()});
    }
    return keys;
}

// Names in the file's own letter case; `made`, when given, resolves a foreign key that names
// its parent table alone.
TableDeclaration read_declaration(SqliteConnection& connection, const QString& table, const Declarations* made)
{
    TableDeclaration declaration;
    const QByteArray table_utf8 = table.toUtf8();
    connection.query_each(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?) ORDER BY cid"),
        {table}, [&](const RowView& row) {
            ColumnDeclaration column;
            column.name = row.text(0);
            column.type = row.text(1).simplified();
            column.not_null = row.integer(2) != 0;
            column.default_value = row.text(3);
            column.key = static_cast<int>(row.integer(4));
            column.generated = row.integer(5) != 0;
            declaration.column_order << column.name;
            declaration.columns.insert(column.name.toLower(), column);
        });
    for (ColumnDeclaration& column : declaration.columns) {
        const char* collation = nullptr;
        int autoincrement = 0;
        if (sqlite3_table_column_metadata(connection.handle(), "main", table_utf8.constData(),
                                          column.name.toUtf8().constData(), nullptr, &collation, nullptr, nullptr,
                                          &autoincrement) == SQLITE_OK) {
            column.collation = QString::fromUtf8(collation ? collation : "BINARY");
            column.autoincrement = autoincrement != 0;
        }
    }
    if (declaration.columns.isEmpty())
        return declaration;
    declaration.foreign_keys = foreign_keys_of(connection, table, made);
    declaration.keys = keys_of(connection, table);
    const Records sql = connection.query(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    if (!sql.isEmpty())
        declaration.clauses = text_clauses(sql.first().value(QStringLiteral("sql")).toString());
    return declaration;
}

// The layout's tables as the program makes them, read back from a database in memory once.
const Declarations& program_declarations()
{
    static const Declarations made = [] {
        Declarations all;
        SqliteConnection memory(QStringLiteral(":memory:"));
        for (const Table& t : tables()) {
            const QString name = QString::fromLatin1(t.name);
            memory.execute(create_table_sql(t, true));
            all.insert(name, read_declaration(memory, name, nullptr));
        }
        return all;
    }();
    return made;
}

// What `found` holds that `made` does not, each counted once per time the program declares it.
QStringList unmatched(const QVector<Declared>& found, QVector<Declared> made)
{
    QStringList extra;
    for (const Declared& item : found) {
        const auto own = std::find_if(made.begin(), made.end(), [&item](const Declared& d) { return d.match == item.match; });
        if (own == made.end())
            extra << item.text;
        else
            made.erase(own);
    }
    return extra;
}

}  // namespace

QStringList table_alterations(SqliteConnection& file, const QString& table_name)
{
    const Declarations& program = program_declarations();
    const auto own = program.constFind(table_name);
    if (own == program.constEnd())
        return {};
    const TableDeclaration& made = own.value();
    const TableDeclaration found = read_declaration(file, table_name, &program);
    if (found.columns.isEmpty())
        return {};
    if (table_name == QLatin1String("exchange_rates") && is_old_exchange_rates_layout(found.column_order))
        return {};
    QStringList altered;
    for (const QString& name : found.column_order) {
        const ColumnDeclaration& column = found.columns.value(name.toLower());
        const auto made_column = made.columns.constFind(name.toLower());
        if (column.generated) {
            altered << QStringLiteral("generated column ") + name;
        } else if (made_column == made.columns.constEnd()) {
            // A column of another's: harmless while it is only a name and a type.
            ColumnDeclaration plain;
            plain.type = column.type;
            plain.collation = QStringLiteral("BINARY");
            if (!stores_as(column, plain))
                altered << QStringLiteral("added column ") + name + QStringLiteral(" declared ") + declaration_text(column);
        } else if (!stores_as(column, made_column.value())) {
            altered << QStringLiteral("column ") + name + QStringLiteral(" declared ") + declaration_text(column) +
                           QStringLiteral(" where the program declares ") + declaration_text(made_column.value());
        }
    }
    altered << unmatched(found.foreign_keys, made.foreign_keys);
    altered << unmatched(found.keys, made.keys);
    // Without its UNIQUE a write that replaces the row holding a key (an app setting) adds another
    // instead; an older table lacks one only on a column the opening added to it.
    for (const Declared& key : made.keys) {
        const bool added_later = std::any_of(key.unique_columns.begin(), key.unique_columns.end(),
                                             [&table_name](const QString& column) {
                                                 return added_when_missing(table_name, column);
                                             });
        const bool held = std::any_of(found.keys.begin(), found.keys.end(),
                                      [&key](const Declared& found_key) { return found_key.match == key.match; });
        if (!key.unique_columns.isEmpty() && !added_later && !held)
            altered << QStringLiteral("without ") + key.text;
    }
    altered << unmatched(found.clauses, made.clauses);
    return altered;
}

}  // namespace schema
