/*
 * Builds the hide switch's SQL test from two fixed prefix lists and one whole reference, joined by
 * OR, so a single match hides a journal.
 */
#include "storage/system_journals.h"

namespace system_journals {

const QStringList& description_prefixes()
{
    // The space ending "Receipt " and "Payment " keeps "Receipts of May" from matching.
    static const QStringList prefixes = {
        QStringLiteral("[System]"),      QStringLiteral("Debit Note"),    QStringLiteral("Credit Note"),
        QStringLiteral("Sales Invoice"), QStringLiteral("Purchase Bill"), QStringLiteral("Receipt "),
        QStringLiteral("Payment ")};
    return prefixes;
}

const QStringList& reference_prefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("INV"), QStringLiteral("BILL"), QStringLiteral("RCP"),      QStringLiteral("PAY"),
        QStringLiteral("DN-"), QStringLiteral("CN-"),  QStringLiteral("CREDIT"), QStringLiteral("BT-"),
        QStringLiteral("TRF-"), QStringLiteral("YEAR-END")};
    return prefixes;
}

QString hidden_condition(const QString& table)
{
    const QString qualifier = table.isEmpty() ? QString() : table + QLatin1Char('.');
    QStringList tests;
    const auto add = [&tests, &qualifier](const char* column, const QString& prefix) {
        // Without coalesce a NULL column could make the whole test NULL, and NOT of it would drop
        // the journal from the shown ones. For "je" and "INV": coalesce(je.reference, '') LIKE
        // 'inv%'.
        tests.append(QStringLiteral("coalesce(%1%2, '') LIKE '%3%'")
                         .arg(qualifier, QLatin1String(column), prefix.toLower()));
    };
    for (const QString& prefix : description_prefixes())
        add("description", prefix);
    for (const QString& prefix : reference_prefixes())
        add("reference", prefix);
    // Unlike LIKE, = heeds letter case by default: "ct" stays shown.
    tests.append(QStringLiteral("coalesce(%1reference, '') = '%2'").arg(qualifier, exact_reference()));
    return tests.join(QStringLiteral(" OR "));
}

}  // namespace system_journals
