#pragma once

#include <QString>
#include <QVector>

// One of the thirteen fixed chart-of-accounts categories and its block of codes.
struct CoaCategory {
    QString name;
    int range_from;
    int range_to;
    int display_order;
    // The type the data store derives from the category: "Revenue", "Expense", "Asset",
    // "Liability" or "Equity".
    QString derived_type;
    // The type the chart-of-accounts page gives a new account of the category; it names income
    // "Income" and cost of sale "COS". Stored types may come from either set.
    QString account_type;
    // Profit and loss (true) or balance sheet.
    bool profit_and_loss;
};

// The thirteen categories in display order, Income 1000-1499 to Equity and Reserves 7000-7499.
const QVector<CoaCategory>& standard_coa_categories();

// The standard category of that name; null for any other name.
const CoaCategory* find_standard_coa_category(const QString& name);
