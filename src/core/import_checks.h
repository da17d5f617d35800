#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Checks that every CSV import makes of its rows as a whole.

// A row whose cells are all empty or blank: a spacer line, passed over without a message.
bool is_blank_row(const QStringList& cells);

// A row's key (a code) and the line of the file it stands on (the header being line 1); `shown`
// names the key in messages when it is not the key itself (a key compared without letter case).
struct KeyedRow {
    QString key;
    int line = 0;
    QString shown{};
};

// Rows of a file as a message names them: "row 7", "rows 2 and 3", "rows 2, 3, 4 and 5", and
// past four the first three and a count of the rest, "rows 2, 3, 4 … and 9,997 more", so that
// neither the message nor what it is made from grows with the file.
class RowList {
public:
    void add(int line);
    int count() const { return count_; }
    QString text() const;

private:
    static constexpr int kNamed = 4;
    QVector<int> first_;
    int count_ = 0;
};

// The keys that stand on more than one row of a file. None of those rows is imported: a file
// that says two things about one code is not guessed at. A key is one problem however many
// rows carry it, "Code 2100 is on rows 3, 5, 9 … and 1,204 more; none of them is imported", named
// as its first row shows it. Empty keys are left to the row's own checks.
class RepeatedKeys {
public:
    RepeatedKeys(const QVector<KeyedRow>& rows, const QString& what);
    // Keyed by the trimmed cell of `column`, `rows` being the lines after the header (the first
    // on line 2).
    static RepeatedKeys of_cells(const QVector<QStringList>& rows, int column, const QString& what);

    // Whether the row on `line` carries a key that another row carries too.
    bool contains(int line) const { return key_of_line_.contains(line); }
    // The problem of the key on `line`, for the first of its rows to be refused; empty for the
    // others, which it names already, and for a line whose key is not repeated.
    QString take_problem(int line);

private:
    struct Key {
        QString shown;
        RowList rows;
        bool told = false;
    };
    QString what_;
    QVector<Key> keys_;
    // The lines of repeated keys only, with their key's place in keys_.
    QHash<int, int> key_of_line_;
};

// "{count} error(s) occurred." and, when any, the first `listed` errors one per line and
// "... and {n} more." under "First:", as the imports' summaries end. Empty for no errors.
QString listed_errors_text(const QStringList& errors, int listed = 5);

// The longest text a field of an imported row may hold: what the lists, dialogs and documents
// lay out. A longer cell is refused, not cut, so nothing is stored other than the file says.
namespace cell_limits {
constexpr int kCode = 50;           // codes, document and account numbers, phone numbers, statuses
constexpr int kName = 255;          // names, contacts, e-mail addresses, bank names, references
constexpr int kDescription = 1000;  // descriptions and line descriptions
}  // namespace cell_limits

// "Name is 300 characters long; it may hold at most 255", or empty when the text fits.
QString cell_length_error(const QString& cell_name, const QString& text, int limit);

// A cell as a message repeats it: at most 40 characters, a longer one cut with "...", so that a
// message never grows with what a file holds.
QString echoed_cell(const QString& text);

// "Date '31/12/2099' is more than a year after today", for a document or bank line.
QString future_date_error(const QString& cell_name, const QString& text);

// Told how far an import got, `done` rows of `total`; returns false when the user asked it to
// stop, and the import then writes nothing.
using ImportProgress = std::function<bool(int done, int total)>;

// Passes an import's progress on now and then (each step of a hundredth, and the last), so that
// a file of 100,000 rows does not repaint a window 100,000 times. Without a function nothing is
// told and nothing stops.
class ImportSteps {
public:
    ImportSteps(ImportProgress progress, int total);
    // False once the user asked to stop; `done` rows are behind.
    bool reached(int done);
    bool cancelled() const { return cancelled_; }

private:
    ImportProgress progress_;
    int total_;
    int next_ = 0;
    bool cancelled_ = false;
};
