#pragma once

#include "storage/sqlite_connection.h"

#include <QString>

class QWidget;

// Pieces the sales document previews share.

// A coloured action button: bold text, 8 × 16 px padding, no border, rounded corners.
QString button_style(const QString& colour, const QString& hover, const QString& text);

// The activity-log panel under a preview: "📋 Activity Log ({n} entries) ▶" shows the table of
// entries (newest first), "▼" hides it again.
QWidget* document_activity_panel(const Records& entries);
