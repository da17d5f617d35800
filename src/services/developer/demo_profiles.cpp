/*
 * Keeps named demo profiles as one JSON object, keyed by profile name and stored in a single
 * setting. Callers load the object, change it in memory and store it whole; renaming and date
 * normalising touch only the object passed in, so they last only after store_profiles. Each record
 * holds its name, timestamp, dates, one field per quantity and the dataset snapshot. The remaining
 * functions read such records back into sorted lists, dates and message texts, and tolerate
 * missing or unreadable fields.
 */
#include "services/developer/demo_profiles.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace demo_profiles {

// A missing, blank or malformed setting, or JSON that is not an object, comes out as an empty set,
// so callers need no error path.
QJsonObject load_profiles(DatabaseService& db)
{
    const QString text = db.get_app_setting(setting_key);
    if (text.trimmed().isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

// Replaces the whole stored set, so the object must contain every profile that is to be kept. A
// refusal is returned, not thrown, and the caller has to look at it.
SettingsWriteResult store_profiles(DatabaseService& db, const QJsonObject& profiles)
{
    return db.set_app_settings(
        {{setting_key, QString::fromUtf8(QJsonDocument(profiles).toJson(QJsonDocument::Compact))}});
}

// Newest first, profiles without a timestamp last. Timestamps are compared as text, which matches
// time order because the format runs from year down to fraction with fixed widths. Equal stamps
// keep the key order, thanks to the stable sort.
QStringList ordered_names(const QJsonObject& profiles)
{
    QStringList names = profiles.keys();
    const auto stamp = [&profiles](const QString& name) {
        return profiles.value(name).toObject().value(QStringLiteral("timestamp")).toString();
    };
    std::stable_sort(names.begin(), names.end(), [&stamp](const QString& a, const QString& b) {
        const QString left = stamp(a);
        const QString right = stamp(b);
        // With exactly one stamp missing, the profile that has one goes first. Text order alone
        // would do the same here, but this states the rule outright.
        if (left.isEmpty() != right.isEmpty())
            return right.isEmpty();
        return left > right;
    });
    return names;
}

QString timestamp_text(const QDateTime& when)
{
    QString text = when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const int milliseconds = when.time().msec();
    // The fraction is written as six digits, so milliseconds are scaled to microseconds: 45
    // becomes 45000 and then ".045000". On a whole second the fraction is left out.
    if (milliseconds != 0)
        text += QStringLiteral(".%1").arg(milliseconds * 1000, 6, 10, QLatin1Char('0'));
    return text;
}

std::optional<QDateTime> read_timestamp(const QJsonObject& record)
{
    const QString text = record.value(QStringLiteral("timestamp")).toString();
    if (text.isEmpty())
        return std::nullopt;
    // Six digits of fraction are more than Qt reads; the seconds are all that is shown.
    QDateTime when = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Text that does not fit the pattern is treated like a missing timestamp.
    if (!when.isValid())
        return std::nullopt;
    return when;
}

// Empty both when there is no timestamp and when it cannot be read; list_entry tells the two apart
// by looking at the raw text first.
QString shown_timestamp(const QJsonObject& record, const QString& format)
{
    const std::optional<QDateTime> when = read_timestamp(record);
    return when ? when->toString(format) : QString();
}

QString list_entry(const QString& name, const QJsonObject& record)
{
    // Three outcomes: no timestamp gives "Saved: Unknown", an unreadable one gives the bare name,
    // and a good one gives the name with its time.
    if (record.value(QStringLiteral("timestamp")).toString().isEmpty())
        return name + QStringLiteral(" - Saved: Unknown");
    const QString shown = shown_timestamp(record);
    return shown.isEmpty() ? name : QString(name + QStringLiteral(" - Saved: ") + shown);
}

demo_settings::Quantities quantities_of(const QJsonObject& record)
{
    demo_settings::Quantities values;
    for (const demo_settings::QuantityField& f : demo_settings::quantity_fields()) {
        const QJsonValue value = record.value(f.profile_field());
        // Numbers may be stored as JSON numbers or as text. The default applies only to a field
        // that is absent or of another type; text that is no number, or a number with a fraction,
        // gives 0.
        values << (value.isDouble() ? value.toInt() : value.isString() ? value.toString().toInt() : f.default_value);
    }
    return values;
}

// The field names written here are the ones quantities_of, read_timestamp and details_text look
// up, so they must change together.
QJsonObject make_record(const QString& name, const QDateTime& saved, const QString& start_date,
                        const QString& end_date, const demo_settings::Quantities& quantities,
                        const QJsonObject& snapshot)
{
    QJsonObject record{{QStringLiteral("name"), name},
                       {QStringLiteral("timestamp"), timestamp_text(saved)},
                       {QStringLiteral("start_date"), start_date},
                       {QStringLiteral("end_date"), end_date}};
    const QVector<demo_settings::QuantityField>& fields = demo_settings::quantity_fields();
    // Quantities are matched to fields by position, so the list must be in quantity_fields order.
    // A list that is too short stores 0 for the rest.
    for (int i = 0; i < fields.size(); ++i)
        record.insert(fields.at(i).profile_field(), quantities.value(i));
    record.insert(QStringLiteral("data"), snapshot);
    return record;
}

QPair<QString, QString> profile_date_range(const QJsonObject& snapshot, const QDate& panel_start,
                                           const QDate& panel_end)
{
    const auto range = demo_settings::dataset_date_range(snapshot, demo_settings::profile_date_sources());
    if (range) {
        const auto start = demo_settings::parse_date(range->first);
        const auto end = demo_settings::parse_date(range->second);
        // Both ends must parse, otherwise both come from the panel; a range is never made of one
        // date from each source.
        if (start && end)
            return {demo_settings::display_text(*start), demo_settings::display_text(*end)};
    }
    return {demo_settings::display_text(panel_start), demo_settings::display_text(panel_end)};
}

// Turns ISO start and end dates into the display form and returns the names it changed, which
// tells the caller whether storing is needed. A record is converted only if both dates are ISO;
// otherwise it stays as it was.
QStringList normalise_profile_dates(QJsonObject& profiles)
{
    QStringList changed;
    const auto iso = [](const QString& text) {
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    };
    // keys() returns a separate list, so replacing records inside the loop does not disturb the
    // iteration.
    for (const QString& name : profiles.keys()) {
        QJsonObject record = profiles.value(name).toObject();
        const QDate start = iso(record.value(QStringLiteral("start_date")).toString());
        const QDate end = iso(record.value(QStringLiteral("end_date")).toString());
        if (!start.isValid() || !end.isValid())
            continue;
        record.insert(QStringLiteral("start_date"), demo_settings::display_text(start));
        record.insert(QStringLiteral("end_date"), demo_settings::display_text(end));
        // value() handed out a copy, so the edited record has to be put back under its name.
        profiles.insert(name, record);
        changed << name;
    }
    return changed;
}

RenameOutcome rename_profile(QJsonObject& profiles, const QString& old_name, const QString& new_name)
{
    if (!profiles.contains(old_name))
        return RenameOutcome::NotFound;
    // Trimmed before the comparisons, so " Shop " counts as "Shop": unchanged if that is the old
    // name, taken if another profile has it. The profiles are modified only after every check has
    // passed.
    const QString name = new_name.trimmed();
    if (name.isEmpty() || name == old_name)
        return RenameOutcome::Unchanged;
    if (profiles.contains(name))
        return RenameOutcome::NameTaken;
    // The name is kept both as the key and inside the record, so the record is taken out,
    // corrected and inserted again.
    QJsonObject record = profiles.take(old_name).toObject();
    record.insert(QStringLiteral("name"), name);
    profiles.insert(name, record);
    return RenameOutcome::Renamed;
}

QString confirmation_text(const QString& name, const QString& start, const QString& end,
                          const demo_settings::Quantities& quantities)
{
    // Each piece fills its own placeholders before being joined, so a profile name containing "%1"
    // cannot swallow the dates that follow.
    return QStringLiteral("You are about to save profile '%1' with the following settings:\n\n").arg(name) +
           QStringLiteral("Date Range: %1 to %2\n\n").arg(start, end) + QStringLiteral("Current Data Quantities:\n") +
           demo_settings::quantity_lines(quantities) + QStringLiteral("\nClick 'Yes' to save, or 'No' to cancel.");
}

QString saved_text(const QString& name, const QString& start, const QString& end,
                   const demo_settings::Quantities& q, const QDateTime& saved)
{
    const auto n = [&q](const char* stem) { return QString::number(demo_settings::value_of(q, QLatin1String(stem))); };
    return QStringLiteral("Demo profile '%1' has been saved successfully.\n\n").arg(name) +
           QStringLiteral("Date Range: %1 to %2\n\n").arg(start, end) + QStringLiteral("Saved Quantities:\n") +
           QStringLiteral("  Products: %1, Services: %2\n").arg(n("products"), n("services")) +
           QStringLiteral("  Customers: %1, Suppliers: %2\n").arg(n("customers"), n("suppliers")) +
           QStringLiteral("  Estimates: %1, Invoices: %2\n").arg(n("estimates"), n("invoices")) +
           QStringLiteral("  Receipts: %1, Credit Notes: %2\n").arg(n("receipts"), n("credit_notes")) +
           QStringLiteral("  Purchase Orders: %1, Bills: %2\n").arg(n("po"), n("bills")) +
           QStringLiteral("  Payments: %1, Debit Notes: %2\n").arg(n("payments"), n("debit_notes")) +
           QStringLiteral("  Bank Accounts: %1, Bank Transactions: %2\n").arg(n("bank_accounts"), n("bank_transactions")) +
           QStringLiteral("  Journals: %1\n\n").arg(n("journals")) + QStringLiteral("Timestamp: ") +
           saved.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString details_text(const QString& name, const QJsonObject& record)
{
    const QString shown = shown_timestamp(record);
    const auto date = [&record](const char* key) {
        // Dates are shown as stored, in whichever form the record has them; only a missing or
        // empty one becomes "N/A".
        const QString text = record.value(QLatin1String(key)).toString();
        return text.isEmpty() ? QStringLiteral("N/A") : text;
    };
    // Quantities pass through quantities_of, so a field the record lacks is shown with its default
    // value.
    return QStringLiteral("Profile: %1\n").arg(name) +
           QStringLiteral("Saved: %1\n\n").arg(shown.isEmpty() ? QStringLiteral("Unknown") : shown) +
           QStringLiteral("Date Range:\n") + QStringLiteral("  Start: %1\n").arg(date("start_date")) +
           QStringLiteral("  End: %1\n\n").arg(date("end_date")) + QStringLiteral("Quantities:\n") +
           demo_settings::quantity_lines(quantities_of(record));
}

}  // namespace demo_profiles
