#pragma once

#include "storage/database.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The demo generation settings: the saved date range and fifteen quantities in `app_settings`,
// shared by the demo data panel, the default dataset, the profiles and the reset dialog.
namespace demo_settings {

inline const QString start_date_key = QStringLiteral("demo_data_start_date");
inline const QString end_date_key = QStringLiteral("demo_data_end_date");

// One quantity: its stem names the setting ("demo_{stem}_qty"), the profile field ("{stem}_qty")
// and the panel's spin box; the label is how summaries name it.
struct QuantityField {
    QString stem;
    QString label;
    int maximum = 1000;
    int default_value = 10;

    static constexpr int minimum = 1;
    QString key() const { return QStringLiteral("demo_") + stem + QStringLiteral("_qty"); }
    QString profile_field() const { return stem + QStringLiteral("_qty"); }
    int clamped(int value) const { return qBound(minimum, value, maximum); }
};

// The fifteen quantities in the panel's order (the order summaries list them too).
const QVector<QuantityField>& quantity_fields();
// The field of a stem; throws std::out_of_range for an unknown one.
const QuantityField& field(const QString& stem);
// The two date keys and the fifteen quantity keys.
QStringList all_keys();

// The fifteen values in the order of quantity_fields().
using Quantities = QVector<int>;
Quantities default_quantities();
int value_of(const Quantities& quantities, const QString& stem);

// A stored date in either form the settings and profiles hold: "YYYY-MM-DD" or "dd/mm/yyyy".
std::optional<QDate> parse_date(const QString& text);
QString iso_text(const QDate& date);
QString display_text(const QDate& date);

// The built-in date range: 365 days before `today` to `today`.
QDate default_start(const QDate& today);

struct SavedRange {
    // Neither key missing or empty.
    bool present = false;
    std::optional<QDate> start;
    std::optional<QDate> end;
    // The first stored text that reads as neither form; empty when both read.
    QString unreadable;
};
SavedRange load_date_range(DatabaseService& db);
SettingsWriteResult save_date_range(DatabaseService& db, const QDate& start, const QDate& end);

// The stored quantities the panel takes, in table order: a value for each key that holds a
// whole number, none for an empty key. Reading stops at the first value that is not a whole
// number: that field and every later one stay none.
QVector<std::optional<int>> load_saved_quantities(DatabaseService& db);

// The seventeen settings as one list (dates as "YYYY-MM-DD", quantities as decimal text).
SettingsList generation_settings(const QDate& start, const QDate& end, const Quantities& quantities);
// Removes the seventeen settings in one transaction.
void remove_generation_settings(DatabaseService& db);

// What a dataset holds, counted from its snapshot: items by type, the rest by rows.
Quantities count_dataset(const QJsonObject& snapshot);

// The dataset's first and last date ("YYYY-MM-DD" texts compared as text) over the named
// (table, date column) sources of a snapshot; none when no source holds a date.
struct DateSource {
    QString table;
    QString column;
};
const QVector<DateSource>& default_dataset_date_sources();
const QVector<DateSource>& profile_date_sources();
std::optional<QPair<QString, QString>> dataset_date_range(const QJsonObject& snapshot,
                                                           const QVector<DateSource>& sources);

// "  Products: 4\n" and so on, one line per quantity.
QString quantity_lines(const Quantities& quantities);

}  // namespace demo_settings
