/*
 * Loads and saves the appearance settings of printed documents. Two fixed tables, one of document
 * types and one of settings, drive both directions: nested loops combine every type with every
 * setting, and the key function joins the two names. A new row in either table is therefore loaded
 * and saved without further code here.
 */
#include "services/admin/document_customisation.h"

namespace document_customisation {

const QVector<QPair<QString, QString>>& document_types()
{
    static const QVector<QPair<QString, QString>> types = {
        {QStringLiteral("estimate"), QStringLiteral("Sales Estimate")},
        {QStringLiteral("invoice"), QStringLiteral("Invoice")},
        {QStringLiteral("credit_note"), QStringLiteral("Credit Note")},
        {QStringLiteral("purchase_order"), QStringLiteral("Purchase Order")},
    };
    return types;
}

const QVector<Setting>& settings()
{
    static const QVector<Setting> all = {
        {QStringLiteral("header_text"), Kind::Text, QString()},
        {QStringLiteral("footer_text"), Kind::Text, QString()},
        {QStringLiteral("terms_text"), Kind::Text, QString()},
        {QStringLiteral("header_color"), Kind::Colour, QStringLiteral("#3498db")},
        {QStringLiteral("title_color"), Kind::Colour, QStringLiteral("#2c3e50")},
        {QStringLiteral("show_logo"), Kind::Switch, QStringLiteral("1")},
        {QStringLiteral("show_payment_terms"), Kind::Switch, QStringLiteral("1")},
        {QStringLiteral("show_company_reg"), Kind::Switch, QStringLiteral("1")},
    };
    return all;
}

// Type "invoice" with suffix "show_logo" gives "invoice_show_logo". Loading and saving both build
// their keys here, so stored values are found again only while this form stays the same.
QString key(const QString& doc_type, const Setting& setting) { return doc_type + QLatin1Char('_') + setting.suffix; }

QMap<QString, QString> load(DatabaseService& db)
{
    QMap<QString, QString> values;
    for (const auto& type : document_types()) {
        for (const Setting& setting : settings())
            values.insert(key(type.first, setting), db.get_app_setting(key(type.first, setting), setting.default_value));
    }
    return values;
}

SettingsWriteResult save(DatabaseService& db, const QMap<QString, QString>& values)
{
    SettingsList list;
    for (const auto& type : document_types()) {
        for (const Setting& setting : settings()) {
            const QString name = key(type.first, setting);
            // A key missing from the map reads as an empty string: a text is then saved empty, a
            // switch as "0" and a colour as its default. Callers should pass the full map, or the
            // settings left out are overwritten.
            QString value = values.value(name);
            if (setting.kind == Kind::Switch)
                value = value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
            else if (setting.kind == Kind::Colour && value.isEmpty())
                value = setting.default_value;
            // Keys come from the tables, so unknown entries in the map are ignored.
            list.append({name, value});
        }
    }
    return db.set_app_settings(list);
}

}  // namespace document_customisation
