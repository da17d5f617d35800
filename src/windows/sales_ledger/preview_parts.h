#pragma once

#include <QString>

#include <functional>

class DatabaseService;
class QBoxLayout;
class QDialog;
class QWidget;

// Pieces the sales document previews share.

// A coloured action button: bold text, 8 × 16 px padding, no border, rounded corners.
QString button_style(const QString& colour, const QString& hover, const QString& text);

// The activity-log panel under a preview, added to `layout` when the document has entries:
// "📋 Activity Log ({n} entries) ▶" shows the table of entries (newest first), "▼" hides it
// again. A log that cannot be read is printed and left out; the preview still opens.
void add_document_activity_panel(QBoxLayout* layout, DatabaseService& db, const QString& document_type,
                                 qint64 document_id);

// A preview's action button in `row`, running `action` when clicked; no style keeps the plain look.
void add_preview_button(QBoxLayout* row, QDialog* dialog, const QString& text, const QString& style,
                        const std::function<void()>& action);

// The preview's read-only view of the document page (1 px #ddd border, rounded, white, 20 px
// padding).
QWidget* document_page_view(const QString& object_name, const QString& html);
