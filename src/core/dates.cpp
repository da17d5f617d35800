#include "core/dates.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
const QString kDatabaseDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDisplayDateFormat = QStringLiteral("dd/MM/yyyy");
}  // namespace

QString date_to_text(const QDate& date) { return date.toString(kDatabaseDateFormat); }

QDate date_from_text(const QString& text)
{
    // The stored form read by hand: the format parser costs a time-zone lookup per call, which
    // lists of thousands of documents cannot afford. Other forms go to the parser as before.
    const auto digit = [&text](int at) { return text.at(at).unicode() - u'0'; };
    if (text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        bool digits = true;
        for (const int at : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && text.at(at).unicode() >= u'0' && text.at(at).unicode() <= u'9';
        if (digits)
            return QDate(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
                         digit(8) * 10 + digit(9));
    }
    return QDate::fromString(text, kDatabaseDateFormat);
}

QDate date_from_display_text(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return QDate();
    // QDate refuses a day that the month does not have.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString date_to_display_text(const QDate& date) { return date.isValid() ? date.toString(kDisplayDateFormat) : QString(); }

QString shown_stored_date(const QString& stored)
{
    const QDate date = date_from_text(stored);
    if (!date.isValid())
        return stored;
    // The stored form turned round by its parts: formatting through QDate reads the format each time.
    if (stored.size() == 10)
        return stored.mid(8, 2) + QLatin1Char('/') + stored.mid(5, 2) + QLatin1Char('/') + stored.left(4);
    return date_to_display_text(date);
}

std::optional<QString> parse_date_input(const QString& text)
{
    const QDate date = date_from_display_text(text);
    if (!date.isValid())
        return std::nullopt;
    return date_to_text(date);
}

QString format_date_for_display(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QString();
    if (text.size() == 10 && text.at(2) == QLatin1Char('/') && text.at(5) == QLatin1Char('/'))
        return text;
    static const QRegularExpression stored(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = stored.match(text);
    if (!match.hasMatch())
        return QString();
    return date_to_display_text(QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()));
}

QString rfc2822_date(const QDateTime& when)
{
    const int offset_minutes = when.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset_minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset_minutes) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset_minutes) % 60, 2, 10, QLatin1Char('0'));
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone;
}
