/*
 * Converts between QDate and its database and display texts by fixed patterns. Text that does not
 * fit gives an invalid QDate, which callers must test for.
 */
#include "shared/dates.h"

#include <QRegularExpression>

namespace {
const QString kDatabaseDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDisplayDateFormat = QStringLiteral("dd/MM/yyyy");
}

QString date_to_text(const QDate& date) { return date.toString(kDatabaseDateFormat); }

QDate date_from_text(const QString& text) { return QDate::fromString(text, kDatabaseDateFormat); }

QDate date_from_display_text(const QString& text)
{
    // Captures come as day, month, year and go to QDate in reverse, so 1/2/2025 is 1 February.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return QDate();
    // QDate refuses a day that the month does not have.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString date_to_display_text(const QDate& date) { return date.isValid() ? date.toString(kDisplayDateFormat) : QString(); }
