#pragma once

#include <QString>

class QLabel;

// The line a document entry shows under its currency while exchange rates cannot be fetched
// (rate_fetch_notice::entry_text): amber, wrapped, hidden while there is nothing to say.
QLabel* make_rate_notice_label();
void show_rate_notice(QLabel* label, const QString& text);
