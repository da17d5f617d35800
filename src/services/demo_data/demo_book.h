#pragma once

#include <QDate>
#include <QString>

// The demo book a fresh machine opens: a new database file holding the one-shot sample company
// with the demo reset's counts, over the year ending on a given day, and two inter-bank
// transfers from the first bank account to the others.
namespace demo_book {

struct DemoBookResult {
    bool ok = false;
    QString error;
    // Cumulative trial balance totals, home currency.
    double debits = 0.0;
    double credits = 0.0;
};

// Refuses a file that exists; a failure removes what it wrote. `end` is the last day of the year.
DemoBookResult make_demo_book(const QString& output_path, quint32 seed, const QDate& end);

}  // namespace demo_book
