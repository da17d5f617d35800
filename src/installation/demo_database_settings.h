#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Settings and branding images of the demo database, whatever the current mode, each through
// a short-lived connection of its own.
QByteArray get_branding_from_demo_db(const QString& asset_key);
QString get_app_setting_from_demo_db(const QString& key, const QString& default_value = QString());
bool set_app_setting_to_demo_db(const QString& key, const QVariant& value);
bool set_branding_to_demo_db(const QString& asset_key, const QByteArray& blob_data);
