#pragma once

#include "storage/sqlite_connection.h"

#include <QString>
#include <QStringList>

class BasePage;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

// Small pieces more than one developer tab uses.

// A word-wrapped label of plain text.
QLabel* developer_plain_label(const QString& text);
// "📊 Database: Demo|Live (file name)", as the page's database is when the tab is built.
QLabel* developer_database_label(const BasePage& page);
bool is_demo_page_database(const BasePage& page);
// True when the page's database is the one a tool works on (the live one when `live`);
// otherwise shows the "Not Demo Database" or "Not Live Database" box.
bool ensure_database_mode(QWidget* parent, const BasePage& page, bool live);
// The two questions of a wipe; false when either is not answered Yes.
bool confirm_twice(QWidget* parent, const QString& title, const QString& text, const QString& final_text);
// Fills a list with "code - name" entries that carry their code.
void fill_account_list(QListWidget* list, const Records& rows);
// The codes of a list's selected entries.
QStringList selected_codes(const QListWidget* list);
// A button with a tooltip, in white bold on `colour` when one is given.
QPushButton* developer_action_button(const QString& text, const QString& tooltip, const QString& colour = QString());
