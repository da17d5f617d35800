/*
 * Loads and saves the number formats and starting numbers of invoices, estimates, credit notes and
 * debit notes. One table of keys and defaults drives both directions, and values travel as text
 * without being checked here.
 */
#include "services/admin/numbering_settings.h"

namespace numbering_settings {

const QVector<Field>& fields()
{
    static const QVector<Field> all = {
        {QStringLiteral("invoice_number_format"), QStringLiteral("INV-{NNNN}")},
        {QStringLiteral("invoice_number_start"), QStringLiteral("1")},
        {QStringLiteral("estimate_number_format"), QStringLiteral("EST-{NNNN}")},
        {QStringLiteral("estimate_number_start"), QStringLiteral("1")},
        {QStringLiteral("credit_note_number_format"), QStringLiteral("CN-{NNNN}")},
        {QStringLiteral("credit_note_number_start"), QStringLiteral("1")},
        {QStringLiteral("debit_note_number_format"), QStringLiteral("DN-{NNNN}")},
        {QStringLiteral("debit_note_number_start"), QStringLiteral("1")},
    };
    return all;
}

QMap<QString, QString> load(DatabaseService& db)
{
    QMap<QString, QString> values;
    for (const Field& field : fields())
        values.insert(field.key, db.get_app_setting(field.key, field.default_value));
    return values;
}

SettingsWriteResult save(DatabaseService& db, const QMap<QString, QString>& values)
{
    SettingsList settings;
    for (const Field& field : fields()) {
        const QString value = values.value(field.key);
        // An empty or missing entry is saved as its default, so leaving out "invoice_number_start"
        // stores "1" over an earlier value. A value of blanks is not empty and is kept as typed.
        settings.append({field.key, value.isEmpty() ? field.default_value : value});
    }
    return db.set_app_settings(settings);
}

}  // namespace numbering_settings
