/*
 * Checks words against a Hunspell dictionary and collects corrections for the unknown ones. The
 * constructor settles whether there is a checker and which encoding it speaks; check_word and
 * check_text test for the checker first, because the private helpers use it without a check. Text
 * passes through _encode on its way to Hunspell and suggestions come back through _decode.
 */
#include "documents/spell_check_service.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>

#include <hunspell/hunspell.hxx>

namespace {
constexpr int max_suggestions = 5;
}

QString SpellCheckService::default_dictionary_path() { return QStringLiteral("/usr/share/hunspell/en_GB"); }

SpellCheckService::SpellCheckService(const QString& dictionary_path)
{
    const QString aff = dictionary_path + QStringLiteral(".aff");
    const QString dic = dictionary_path + QStringLiteral(".dic");
    // Hunspell loads an empty word list rather than failing when a file is missing.
    if (!QFile::exists(aff) || !QFile::exists(dic))
        return;
    try {
        checker_ = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    } catch (...) {
        checker_.reset();
        return;
    }
    encoding_ = QByteArray::fromStdString(checker_->get_dict_encoding()).toUpper();
    // An encoding Qt has no codec for is treated as UTF-8. This is why _encode and _decode can use
    // the result of codecForName without a null check.
    utf8_ = encoding_.isEmpty() || encoding_ == "UTF-8" || !QTextCodec::codecForName(encoding_);
}

SpellCheckService::~SpellCheckService() = default;

std::string SpellCheckService::_encode(const QString& text) const
{
    if (utf8_)
        return text.toStdString();
    return QTextCodec::codecForName(encoding_)->fromUnicode(text).toStdString();
}

QString SpellCheckService::_decode(const std::string& text) const
{
    if (utf8_)
        return QString::fromStdString(text);
    return QTextCodec::codecForName(encoding_)->toUnicode(QByteArray::fromStdString(text));
}

bool SpellCheckService::_knows(const QString& word) const
{
    // Hunspell is case-sensitive ("london", "uk" fail); the program's callers pass words in
    // lower case, so a word passes when any usual capitalisation of it does.
    const QString lower = word.toLower();
    const QString capitalised = lower.left(1).toUpper() + lower.mid(1);
    // For "london" the capitalised form passes, for "uk" the upper-case one. The word as typed is
    // tried first, which lets mixed capitals match.
    for (const QString& form : {word, lower, capitalised, word.toUpper()}) {
        if (checker_->spell(_encode(form)))
            return true;
    }
    return false;
}

QStringList SpellCheckService::_suggest(const QString& word) const
{
    QStringList suggestions;
    for (const std::string& candidate : checker_->suggest(_encode(word))) {
        if (suggestions.size() == max_suggestions)
            break;
        suggestions.append(_decode(candidate));
    }
    return suggestions;
}

SpellCheckResult SpellCheckService::check_word(const QString& word) const
{
    SpellCheckResult result;
    // The order matters: _knows needs a checker. A missing checker or a blank word leaves the
    // result at its default, correct.
    if (!checker_ || word.trimmed().isEmpty() || _knows(word))
        return result;
    result.correct = false;
    result.suggestions = _suggest(word);
    return result;
}

QMap<QString, QStringList> SpellCheckService::check_text(const QString& text) const
{
    QMap<QString, QStringList> unknown;
    if (!checker_)
        return unknown;
    static const QRegularExpression white_space(QStringLiteral("\\s+"));
    for (const QString& word : text.split(white_space, Qt::SkipEmptyParts)) {
        const QString key = word.toLower();
        // Repeats are skipped before the costly lookups, so an unknown "Teh teh" gives one entry,
        // "teh".
        if (!unknown.contains(key) && !_knows(word))
            unknown.insert(key, _suggest(key));
    }
    return unknown;
}
