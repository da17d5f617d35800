#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

struct SpellCheckResult {
    bool correct = true;
    // At most five candidate corrections of a word the checker does not know.
    QStringList suggestions;
};

// The optional spelling checker: Hunspell with the British English dictionary. Without the
// dictionary the service is unavailable and every word counts as correct.
class SpellCheckService {
public:
    // Path of the dictionary without its ".aff"/".dic" extension.
    static QString default_dictionary_path();

    explicit SpellCheckService(const QString& dictionary_path = default_dictionary_path());
    ~SpellCheckService();
    SpellCheckService(const SpellCheckService&) = delete;
    SpellCheckService& operator=(const SpellCheckService&) = delete;

    bool is_available() const { return checker_ != nullptr; }
    SpellCheckResult check_word(const QString& word) const;
    // Each unknown word of the text (split at white space), in lower case, with its suggestions.
    QMap<QString, QStringList> check_text(const QString& text) const;

private:
    bool _knows(const QString& word) const;
    QStringList _suggest(const QString& word) const;
    std::string _encode(const QString& text) const;
    QString _decode(const std::string& text) const;

    std::unique_ptr<Hunspell> checker_;
    bool utf8_ = true;
    QByteArray encoding_;
};
