/*
 * Multiplies first and rounds the product, so a unit price's fractions of a penny count.
 */
#include "core/document_totals.h"

double document_line_total(double quantity, double unit_price) { return round_money(quantity * unit_price); }
