/*
 * Keeps the fixed table of categories, built on the first call and unchanged afterwards, and looks
 * entries up in it by name. The table lives until the program ends, so a pointer from
 * find_standard_coa_category stays usable and belongs to the table, not to the caller.
 */
#include "core/coa_categories.h"

const QVector<CoaCategory>& standard_coa_categories()
{
    // Each block is 500 codes wide and starts right after the one before: 1499 ends Income, 1500
    // opens Cost of Sale. Blocks below 4000 are profit and loss, those from 4000 on balance sheet;
    // a changed range must keep the blocks from overlapping.
    static const QVector<CoaCategory> categories = {
        {QStringLiteral("Income"), 1000, 1499, 1, QStringLiteral("Revenue"), QStringLiteral("Income"), true},
        {QStringLiteral("Cost of Sale"), 1500, 1999, 2, QStringLiteral("Expense"), QStringLiteral("COS"), true},
        {QStringLiteral("Admin Expenses"), 2000, 2499, 3, QStringLiteral("Expense"), QStringLiteral("Expense"), true},
        {QStringLiteral("Depreciation(P&L)"), 2500, 2999, 4, QStringLiteral("Expense"), QStringLiteral("Expense"),
         true},
        {QStringLiteral("Finance Cost"), 3000, 3499, 5, QStringLiteral("Expense"), QStringLiteral("Expense"), true},
        {QStringLiteral("Taxation(P&L)"), 3500, 3999, 6, QStringLiteral("Expense"), QStringLiteral("Expense"), true},
        {QStringLiteral("Fixed Assets"), 4000, 4499, 7, QStringLiteral("Asset"), QStringLiteral("Asset"), false},
        {QStringLiteral("Accumulated Depreciation(BS)"), 4500, 4999, 8, QStringLiteral("Asset"),
         QStringLiteral("Asset"), false},
        {QStringLiteral("Bank & Cash"), 5000, 5499, 9, QStringLiteral("Asset"), QStringLiteral("Asset"), false},
        {QStringLiteral("Current Assets"), 5500, 5999, 10, QStringLiteral("Asset"), QStringLiteral("Asset"), false},
        {QStringLiteral("Current Liabilities"), 6000, 6499, 11, QStringLiteral("Liability"),
         QStringLiteral("Liability"), false},
        {QStringLiteral("Long Term Liabilities"), 6500, 6999, 12, QStringLiteral("Liability"),
         QStringLiteral("Liability"), false},
        {QStringLiteral("Equity and Reserves"), 7000, 7499, 13, QStringLiteral("Equity"), QStringLiteral("Equity"),
         false},
    };
    return categories;
}

const CoaCategory* find_standard_coa_category(const QString& name)
{
    for (const CoaCategory& category : standard_coa_categories()) {
        // The match is exact, letter case and spaces included: "income" finds nothing.
        if (category.name == name)
            return &category;
    }
    return nullptr;
}
