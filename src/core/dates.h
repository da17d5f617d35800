#pragma once

#include <QDate>
#include <QString>

// Dates are QDate inside the program and "YYYY-MM-DD" text in the database, which compares
// and sorts as the dates do. Never the machine's locale.

// "YYYY-MM-DD"; empty for an invalid date.
QString date_to_text(const QDate& date);

// The date of "YYYY-MM-DD" text; invalid for anything else.
QDate date_from_text(const QString& text);
