#pragma once

#include "services/developer/demo_settings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Demo profiles: named records of a dataset's date range, its fifteen quantities and its
// snapshot, kept together as one JSON object (name to record) in `app_settings`.
namespace demo_profiles {

inline const QString setting_key = QStringLiteral("demo_profiles");

// The stored profiles; missing, empty or unreadable text is no profiles.
QJsonObject load_profiles(DatabaseService& db);
SettingsWriteResult store_profiles(DatabaseService& db, const QJsonObject& profiles);

// Names ordered by timestamp text, newest first; profiles without one last.
QStringList ordered_names(const QJsonObject& profiles);

// ISO 8601 local time to the second, with six digits of fraction when there is one.
QString timestamp_text(const QDateTime& when);
std::optional<QDateTime> read_timestamp(const QJsonObject& record);
// "dd/MM/yyyy HH:mm:ss" (or the given format) of the record's timestamp; empty when it has none
// or it cannot be read.
QString shown_timestamp(const QJsonObject& record, const QString& format = QStringLiteral("dd/MM/yyyy HH:mm:ss"));

// "{name} - Saved: {timestamp}", "{name} - Saved: Unknown" without one, the bare name when it
// cannot be read.
QString list_entry(const QString& name, const QJsonObject& record);

// The record's quantities: a missing one is the field's default (10, bank accounts 3).
demo_settings::Quantities quantities_of(const QJsonObject& record);

QJsonObject make_record(const QString& name, const QDateTime& saved, const QString& start_date,
                        const QString& end_date, const demo_settings::Quantities& quantities,
                        const QJsonObject& snapshot);

// The profile's range (dd/mm/yyyy) from the dataset: the six dated sources of the snapshot,
// else the panel's dates.
QPair<QString, QString> profile_date_range(const QJsonObject& snapshot, const QDate& panel_start,
                                           const QDate& panel_end);

// Rewrites "YYYY-MM-DD" date pairs of earlier versions as dd/mm/yyyy; the names changed.
QStringList normalise_profile_dates(QJsonObject& profiles);

enum class RenameOutcome { Unchanged, NotFound, NameTaken, Renamed };
// Moves the record to the trimmed new name, keeping its timestamp.
RenameOutcome rename_profile(QJsonObject& profiles, const QString& old_name, const QString& new_name);

// The save question, the saved message and the details box.
QString confirmation_text(const QString& name, const QString& start, const QString& end,
                          const demo_settings::Quantities& quantities);
QString saved_text(const QString& name, const QString& start, const QString& end,
                   const demo_settings::Quantities& quantities, const QDateTime& saved);
QString details_text(const QString& name, const QJsonObject& record);

}  // namespace demo_profiles
