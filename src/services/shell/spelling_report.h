#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The spelling check of a page's text fields, apart from the checker and the widgets.
namespace spelling_report {

struct Misspelling {
    // As reduced from the text (letters and digits only), letter case kept.
    QString word;
    QStringList suggestions;
};

// Whether the checker knows a lower-case word; fills `suggestions` when it does not.
using WordChecker = std::function<bool(const QString& word, QStringList* suggestions)>;

// Each field's text split at blanks; each word reduced to its letters and digits; words of
// more than two characters checked in lower case; every unknown word listed once, in order.
QVector<Misspelling> find_misspellings(const QStringList& texts, const WordChecker& knows);

// "Misspelled words found:", a blank line and one "• word → a, b, c" line per word (at most
// three suggestions, the arrow only when there are any).
QString misspellings_message(const QVector<Misspelling>& misspellings);

}  // namespace spelling_report
