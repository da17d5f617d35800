#pragma once

#include "core/rounding.h"

// The figures of a trade document (invoice, bill, estimate, order, credit or debit note), in the
// document's own currency. What is printed is what is owed: each line is rounded to pennies
// before the lines are added, so the printed lines add up to the printed total, and a bookkeeper
// checks a line by multiplying it out.

// A line's total: quantity times unit price, to pennies.
double document_line_total(double quantity, double unit_price);

// Adds a document's lines one by one: each line's total as stored, and the document's subtotal
// and total as the sum of them.
class DocumentTotal {
public:
    // The line's total, counted into the document's.
    double add_line(double quantity, double unit_price)
    {
        const double line = document_line_total(quantity, unit_price);
        sum_ += line;
        return line;
    }
    // The sum of the lines' totals (pennies added up exactly, without binary dust).
    double total() const { return round_money(sum_); }

private:
    double sum_ = 0.0;
};

// The total of lines that carry their `quantity` and `unit_price`.
template <typename Lines>
double document_total(const Lines& lines)
{
    DocumentTotal total;
    for (const auto& line : lines)
        total.add_line(line.quantity, line.unit_price);
    return total.total();
}
