/*
 * Checks the two halves of the spelling report: finding misspelled words in a list of texts
 * through a checker passed in as a function, and turning the findings into a message. The checker
 * is a small fake, so the results do not depend on an installed dictionary.
 */
#include "services/shell/spelling_report.h"
#include "support/qt_printers.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using spelling_report::Misspelling;

// Knows a handful of words; suggests "fix1".."fix4" for anything else.
bool small_dictionary(const QString& word, QStringList* suggestions)
{
    // With "2024" known, the result is the same whether or not numbers reach the checker.
    static const QSet<QString> known{QStringLiteral("the"), QStringLiteral("invoice"), QStringLiteral("its"),
                                     QStringLiteral("paid"), QStringLiteral("2024")};
    if (known.contains(word))
        return true;
    *suggestions = QStringList{QStringLiteral("fix1"), QStringLiteral("fix2"), QStringLiteral("fix3"),
                               QStringLiteral("fix4")};
    return false;
}

TEST(SpellingReport, WordsAreReducedCheckedInLowerCaseAndListedOnce)
{
    QStringList checked;
    // Captures the list by reference, so it shows what the search really passed on.
    const auto recording = [&checked](const QString& word, QStringList* suggestions) {
        checked.append(word);
        return small_dictionary(word, suggestions);
    };
    const QVector<Misspelling> found = spelling_report::find_misspellings(
        {QStringLiteral("The Invoce, it's PAID in 2024!"), QStringLiteral("  Invoce\tok  Wrld\nInvoce ")}, recording);

    // Three occurrences of "Invoce" over two texts give one entry, with its capital kept although
    // the checker saw "invoce". The size is asserted because the next lines index into the list.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].word, QStringLiteral("Invoce"));
    EXPECT_EQ(found[1].word, QStringLiteral("Wrld"));
    // "ok" is too short to check; "it's" is checked as "its"; everything in lower case.
    EXPECT_FALSE(checked.contains(QStringLiteral("ok")));
    EXPECT_TRUE(checked.contains(QStringLiteral("its")));
    EXPECT_TRUE(checked.contains(QStringLiteral("invoce")));
    for (const QString& word : checked)
        EXPECT_EQ(word, word.toLower());
}

TEST(SpellingReport, MessageListsEachWordWithAtMostThreeSuggestions)
{
    // The fourth suggestion, "Novice", must be dropped, and a word without suggestions gets no
    // arrow.
    const QVector<Misspelling> found{{QStringLiteral("Invoce"), {QStringLiteral("Invoice"), QStringLiteral("Invoke"),
                                                                 QStringLiteral("Voice"), QStringLiteral("Novice")}},
                                     {QStringLiteral("Qwzx"), {}}};
    EXPECT_EQ(spelling_report::misspellings_message(found),
              QStringLiteral("Misspelled words found:\n\n• Invoce → Invoice, Invoke, Voice\n• Qwzx"));
}

}  // namespace
