/*
 * Gathers unknown words from several texts and sets them out as one message. The dictionary is
 * reached only through the callback passed in, so no particular checker is needed here.
 */
#include "services/shell/spelling_report.h"

#include <QRegularExpression>
#include <QSet>

namespace spelling_report {

QVector<Misspelling> find_misspellings(const QStringList& texts, const WordChecker& knows)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QVector<Misspelling> found;
    // Holds reported words in their original case, so "Teh" and "teh" are listed separately. Known
    // words are not kept and are looked up at each occurrence.
    QSet<QString> seen;
    for (const QString& text : texts) {
        for (const QString& part : text.split(blanks, Qt::SkipEmptyParts)) {
            QString word;
            for (const QChar character : part) {
                // Other characters are dropped without splitting the word: "don't" is checked as
                // "dont" and "and/or" as "andor".
                if (character.isLetterOrNumber())
                    word.append(character);
            }
            if (word.size() <= 2 || seen.contains(word))
                continue;
            QStringList suggestions;
            if (knows(word.toLower(), &suggestions))
                continue;
            seen.insert(word);
            found.append({word, suggestions});
        }
    }
    return found;
}

QString misspellings_message(const QVector<Misspelling>& misspellings)
{
    QStringList lines{QStringLiteral("Misspelled words found:"), QString()};
    for (const Misspelling& misspelling : misspellings) {
        QString line = QStringLiteral("• ") + misspelling.word;
        if (!misspelling.suggestions.isEmpty())
            line += QStringLiteral(" → ") + misspelling.suggestions.mid(0, 3).join(QStringLiteral(", "));
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace spelling_report
