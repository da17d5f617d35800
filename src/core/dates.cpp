#include "core/dates.h"

namespace {
const QString kDatabaseDateFormat = QStringLiteral("yyyy-MM-dd");
}

QString date_to_text(const QDate& date) { return date.toString(kDatabaseDateFormat); }

QDate date_from_text(const QString& text) { return QDate::fromString(text, kDatabaseDateFormat); }
