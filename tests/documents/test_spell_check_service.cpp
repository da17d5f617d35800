/*
 * Checks the spell checker from outside, on single words and on whole texts: known words pass in
 * whatever case they are typed, and unknown ones come back with a bounded list of suggestions. One
 * shared service on the default British dictionary serves the tests, except the last, which builds
 * its own on a path that holds no dictionary.
 */
#include "documents/spell_check_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const SpellCheckService& british()
{
    // Built on the first call and kept until the program ends, so the dictionary is loaded once
    // for all the tests that use it.
    static const SpellCheckService service;
    return service;
}

TEST(SpellCheckService, BritishDictionaryIsLoaded)
{
    // A file that is not there stops the test here, so a failure on the next line means a
    // dictionary that exists but did not load.
    ASSERT_TRUE(QFile::exists(SpellCheckService::default_dictionary_path() + QStringLiteral(".dic")));
    EXPECT_TRUE(british().is_available());
}

TEST(SpellCheckService, KnownWordsPassWhateverTheirLetterCase)
{
    for (const char* word : {"colour", "Colour", "COLOUR", "london", "London", "january", "uk", "organise",
                             "centre", "invoice", "accountant"}) {
        const SpellCheckResult result = british().check_word(QString::fromLatin1(word));
        EXPECT_TRUE(result.correct) << word;
        EXPECT_TRUE(result.suggestions.isEmpty()) << word;
    }
}

TEST(SpellCheckService, UnknownWordGetsAtMostFiveSuggestions)
{
    const SpellCheckResult colr = british().check_word(QStringLiteral("colr"));
    EXPECT_FALSE(colr.correct);
    EXPECT_FALSE(colr.suggestions.isEmpty());
    EXPECT_LE(colr.suggestions.size(), 5);
    for (const QString& suggestion : colr.suggestions)
        EXPECT_TRUE(british().check_word(suggestion).correct) << suggestion.toStdString();

    // Short nonsense has many candidates: the list is still cut at five.
    const SpellCheckResult many = british().check_word(QStringLiteral("ths"));
    EXPECT_FALSE(many.correct);
    EXPECT_EQ(many.suggestions.size(), 5);

    const SpellCheckResult none = british().check_word(QStringLiteral("qxzvkjqwpfgh"));
    EXPECT_FALSE(none.correct);
    EXPECT_TRUE(none.suggestions.isEmpty());
}

TEST(SpellCheckService, TextReportsEachUnknownWordOnceInLowerCase)
{
    const QMap<QString, QStringList> unknown =
        british().check_text(QStringLiteral("The colour of the Recieved\tinvoice\nrecieved in London"));
    // Recieved and recieved share one key, and the tab and the newline part words as a space does.
    EXPECT_EQ(unknown.keys(), QStringList{QStringLiteral("recieved")});
    EXPECT_LE(unknown.value(QStringLiteral("recieved")).size(), 5);
    EXPECT_TRUE(unknown.value(QStringLiteral("recieved")).contains(QStringLiteral("received")));
}

TEST(SpellCheckService, MissingDictionaryMakesEveryWordPass)
{
    QTemporaryDir empty;
    // The path carries no extension, as with default_dictionary_path(), and nothing in the fresh
    // folder matches it.
    const SpellCheckService missing(QDir(empty.path()).filePath(QStringLiteral("en_GB")));
    EXPECT_FALSE(missing.is_available());
    const SpellCheckResult result = missing.check_word(QStringLiteral("colr"));
    EXPECT_TRUE(result.correct);
    EXPECT_TRUE(result.suggestions.isEmpty());
    EXPECT_TRUE(missing.check_text(QStringLiteral("colr recieved")).isEmpty());
}

}  // namespace
