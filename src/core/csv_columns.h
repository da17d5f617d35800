#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Every CSV import finds its columns by the names in the file's first row, as the program's own
// exports and sample files write them; never by position, and never by part of a name. A file
// whose columns were moved in a spreadsheet reads the same; one that lacks a column the import
// needs, or names one twice, is refused before any row is read.

// A header as it is compared: letter case ignored and every blank (space, tab, no-break space)
// dropped, so "Due Date", " due  date " and "DUEDATE" name one column. Anything else counts:
// "Due" is not "Due Date", and "Invoice" is not "Invoice #".
QString csv_header_key(const QString& header);

// One column an import reads.
struct CsvColumn {
    // As the exports and sample files write it: "Due Date".
    QString name;
    bool required = true;
    // Names other programs give the column (a bank's statement), tried after `name` in this
    // order; the first the file has is read.
    QStringList other_names{};
};

// The columns of a layout's header row, the first `required` of them needed, the others optional.
QVector<CsvColumn> layout_columns(const QStringList& names, int required);

struct CsvHeaderReading;

// Maps a file's header row onto an import's columns. `expected` is the header row the export and
// the sample file write (the names a refusal tells the user to use); without it, the columns' names.
CsvHeaderReading read_csv_header(const QStringList& headers, const QVector<CsvColumn>& columns,
                                 const QStringList& expected = {});

// Where each column of an import stands in one file.
class CsvColumns {
public:
    // The column's position in the file's rows; -1 when the file lacks it.
    int index(const QString& name) const { return positions_.value(name, -1); }
    bool has(const QString& name) const { return positions_.contains(name); }
    // The file's own header of the column, for messages; the column's name when the file lacks it.
    QString header(const QString& name) const { return headers_.value(name, name); }
    // The cell of the column, trimmed; empty when the file lacks the column or the row ends before it.
    QString cell(const QStringList& row, const QString& name) const;
    // Whether the row holds a cell, empty or not, for every required column.
    bool reaches_required(const QStringList& row) const { return row.size() > last_required_; }

private:
    friend CsvHeaderReading read_csv_header(const QStringList&, const QVector<CsvColumn>&, const QStringList&);
    QHash<QString, int> positions_;
    QHash<QString, QString> headers_;
    int last_required_ = -1;
};

// A file's header row read against an import's columns.
struct CsvHeaderReading {
    CsvColumns columns;
    // The required columns the header row lacks, by name.
    QStringList missing;
    // A column the header row names twice, and the two positions (from 1, as a spreadsheet counts).
    QString doubled;
    int doubled_first = 0;
    int doubled_second = 0;
    // The refusal for the user, naming the column; empty when the rows may be read.
    QString message;

    bool ok() const { return message.isEmpty(); }
};
