#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

class CurrencyConverter;
class DatabaseService;

// The transfer journals of a book with their legs on the bank accounts' chart codes, and the bank
// lines that stand for those legs, as the orphan repair and the banking check both read them.
namespace reports {

// A line linked to its transfer's journal, by a link the transfer linking trusts
// (transfer_linking::trusted_lines), is that journal's. Every other inter-bank line
// (nominal 5001 or none) is given to a leg of a "TRF-" journal that no trusted link names only
// where the figures prove it (transfer_linking::figure_proves): the leg's bank chart code and
// direction, and on a home-currency bank the leg's figure to the penny, on a foreign one the
// line's amount at the rate of its own day or of the journal's, a penny either way. A text or a
// date proves nothing. Of the legs a line fits, the journals whose every leg finds a line take
// theirs first, the nearest in date first; then the others, leg by leg, the nearest first.
// Lines alike (one bank code, direction, currency, amount and value at their day's rate) are read
// as one group, so the work and memory grow with the book, not with the square of its lines.
struct TransferLegs {
    struct Account {
        QString name;
        QString code;      // trimmed
        QString currency;  // the home currency's code when it names none
        bool home = true;
    };
    struct Line {
        qint64 id = 0;
        qint64 account = 0;
        QString code;  // its bank's chart code, trimmed
        QString date;
        QString description;  // trimmed
        double amount = 0.0;  // in its bank's currency
        bool linked = false;  // its trusted link names its journal
        // The leg it stands for: given to it, or the leg of its own journal on its bank; -1 for none.
        int leg = -1;
        int group = -1;  // unlinked lines only
    };
    struct Leg {
        int journal = -1;
        QString code;  // trimmed
        double figure = 0.0;  // debit less credit, in the home currency
        int line = -1;  // the line standing for it; -1 for none
        QVector<int> groups;  // the groups of lines whose figures it proves (open journals only)
    };
    struct Journal {
        qint64 id = 0;
        QString date;
        QString description;
        QString reference;
        QVector<int> legs;
        QVector<int> own_lines;  // the lines whose link to it is trusted
        bool open = false;  // a "TRF-" journal no trusted link names: its legs take lines by figure
    };

    QHash<qint64, Account> accounts;  // the bank accounts with a chart code
    QVector<Journal> journals;
    QVector<Leg> legs;
    QVector<Line> lines;

    // What the books hold for the line, in the home currency: the figure of the leg it stands
    // for; none when no leg does (the line is then posted by nothing).
    std::optional<double> posted_value(qint64 line_id) const;
    // Why the line's value in the books is not known, or empty when it is: on a foreign bank, an
    // unlinked line no leg stands for, while a leg of an open journal of its bank and direction
    // lacks its line (that journal may be the line's at a rate since stored again).
    QString unknown_value_reason(qint64 line_id) const;
    // A standing line the leg's figure proves, whichever leg it was given to: the leg's own
    // line, else the one nearest its journal in date (the first written of those as near); -1
    // for none. A journal with such a line is never shown to have lost every line. A line given
    // to a journal whose every leg has its line, of the leg's own figure, is not counted: which
    // of the two it belongs to, deleting the one without lines leaves every bank's ledger equal
    // to its register, and counting it would keep every lost transfer of a figure that recurs.
    int line_proven_by(int leg) const;
    // The journals other than `except` (an index; -1 for none) that could own the line by the
    // figures, in id order: its linked journal, or each journal with an open leg whose figure
    // proves it. At most `at_most` are listed; `count` is how many there are in all.
    struct Owners {
        QVector<int> journals;
        int count = 0;
    };
    Owners possible_owners(int line, int except, int at_most) const;
    // The first line on the leg's bank and direction whose value is not known; -1 for none.
    int line_of_unknown_value(int leg) const;
    // A line as the answers name it: its bank, date, text and amount.
    QString shown_line(int line) const;

    // Filled by read_transfer_legs.
    QHash<qint64, int> line_at;  // line id: index
    // By group: its lines as day (Julian) and index, in that order, except those given to a
    // journal whose every leg has its line; those by the figure (pennies) of the leg they were
    // given to, in the same order; and the open legs whose figures prove the group's lines, in
    // journal order (a journal has one leg on a bank code, so one each).
    QVector<QVector<QPair<qint64, int>>> group_lines;
    QVector<QHash<qint64, QVector<QPair<qint64, int>>>> group_lines_of_whole_journals;
    QVector<QVector<int>> group_legs;
    // Bank code and direction where an open journal's leg lacks its line: the first line there
    // of unknown value, or -1.
    QHash<QString, int> sides_lacking_a_line;
};

// Reads the book in a fixed number of statements and gives the lines out as above.
TransferLegs read_transfer_legs(DatabaseService& db, CurrencyConverter& converter);

}  // namespace reports
