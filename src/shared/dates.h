#pragma once

#include <QDate>
#include <QString>

// Dates are QDate inside the program and "YYYY-MM-DD" text in the database, which compares
// and sorts as the dates do. Never the machine's locale.

// "YYYY-MM-DD"; empty for an invalid date.
QString date_to_text(const QDate& date);

// The date of "YYYY-MM-DD" text; invalid for anything else.
QDate date_from_text(const QString& text);

// A date as the user types it: day and month of one or two digits and a four-digit year,
// separated by "/", blanks around the whole ignored (1/2/2025, 31/12/2024). Invalid for
// anything else, a day that does not exist (31/02/2025) included.
QDate date_from_display_text(const QString& text);

// "dd/mm/yyyy" as dates are shown; empty for an invalid date.
QString date_to_display_text(const QDate& date);
