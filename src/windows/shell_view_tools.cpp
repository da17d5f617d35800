/*
 * Carries out view and help actions on widgets handed in by the caller: zoom, font scaling, the
 * user guide, copying a selection, spell checking and the about box. The functions keep no state
 * of their own; the zoom level belongs to the caller and is changed through a reference. Zooming
 * works through the application's style sheet, while scale_widget_fonts sets fonts widget by
 * widget. The copy and spelling functions search the page's child widgets, so they need no
 * knowledge of a particular page.
 */
#include "windows/shell_view_tools.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/spell_check_service.h"
#include "documents/user_interaction.h"
#include "services/shell/spelling_report.h"
#include "services/shell/user_guide.h"
#include "services/shell/zoom.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/user_guide_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// Starts from the widget's own font, so family, weight and the rest stay and only the size
// changes. The size must be above 0, as QFont requires.
void set_point_size(QWidget* widget, int point_size)
{
    QFont font = widget->font();
    font.setPointSize(point_size);
    widget->setFont(font);
}

// True when at least one of the casts succeeds. Subclasses of the listed types match as well, and
// a null object matches none.
template <typename... Widgets>
bool is_any_of(QObject* object)
{
    return ((qobject_cast<Widgets*>(object) != nullptr) || ...);
}

}  // namespace

namespace shell_tools {

// Stores the new level before applying it. apply_zoom handles its own errors, so the level stays
// changed even when the sheet could not be set; if working out the level throws, it keeps its old
// value.
void zoom_in(int& zoom_level)
{
    try {
        zoom_level = zoom::zoomed_in(zoom_level);
        apply_zoom(zoom_level);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Zoom in error: ") + error_text(error));
    }
}

void zoom_out(int& zoom_level)
{
    try {
        zoom_level = zoom::zoomed_out(zoom_level);
        apply_zoom(zoom_level);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Zoom out error: ") + error_text(error));
    }
}

// Clears the application's sheet instead of applying one for the default level. Style sheets set
// on single widgets are not touched.
void reset_zoom(int& zoom_level)
{
    try {
        zoom_level = zoom::default_level;
        // The start-up menu styling goes too: the zoom's sheet has already replaced it.
        qApp->setStyleSheet(QString());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Reset zoom error: ") + error_text(error));
    }
}

// Replaces the whole application sheet, so the steps do not pile up: each sheet is made from the
// level alone.
void apply_zoom(int zoom_level)
{
    try {
        qApp->setStyleSheet(zoom::application_style_sheet(zoom_level));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Apply zoom error: ") + error_text(error));
    }
}

// Sets the size on the widget and on the listed kinds of widgets at any depth below it. A null
// widget is ignored.
void scale_widget_fonts(QWidget* widget, int point_size)
{
    if (!widget)
        return;
    set_point_size(widget, point_size);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (is_any_of<QLabel, QPushButton, QLineEdit, QTextEdit, QSpinBox, QDateEdit, QComboBox, QCheckBox, QGroupBox,
                      QTableWidget>(child))
            set_point_size(child, point_size);
        auto* table = qobject_cast<QTableWidget*>(child);
        if (!table)
            continue;
        // The headers are not among the types above, so they are set here by hand.
        set_point_size(table->horizontalHeader(), point_size);
        set_point_size(table->verticalHeader(), point_size);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                // A cell that was never filled has no item and gives null. Items carry their own
                // fonts, which is why setting the table's font is not enough.
                if (QTableWidgetItem* item = table->item(row, column)) {
                    QFont font = item->font();
                    font.setPointSize(point_size);
                    item->setFont(font);
                }
            }
        }
    }
}

// Errors are caught at two levels. When the content cannot be read the dialog still opens with an
// error page; when the title or the dialog itself fails, a message box appears instead.
void show_user_guide(DatabaseService& db, QWidget* parent)
{
    try {
        QString html;
        try {
            html = user_guide::guide_html(db);
            if (html.isEmpty())
                html = QStringLiteral("<html><body><h1>User Guide</h1><p>No content available.</p></body></html>");
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error loading user guide content: ") + error_text(error));
            html = QStringLiteral("<html><body><h1>Error</h1><p>Could not load user guide content.</p></body></html>");
        }
        UserGuideDialog dialog(user_guide::dialog_title(db), html, parent);
        dialog.exec();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error showing user guide: ") + error_text(error));
        user_interaction().critical(parent, QStringLiteral("Error"),
                                    QStringLiteral("Failed to open user guide:\n") + error_text(error));
    }
}

// Tries the sources in turn: the page's own selection, line edits, text edits, then tables. The
// first one with text wins and the rest are not looked at. Without any text, or with a null page,
// the clipboard keeps its content.
void copy_selected_text(QWidget* page, QStatusBar* status_bar)
{
    QString text;
    if (auto* base_page = qobject_cast<BasePage*>(page))
        text = base_page->get_selected_text();
    if (text.isEmpty() && page) {
        for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
            if (edit->hasSelectedText()) {
                text = edit->selectedText();
                break;
            }
        }
    }
    if (text.isEmpty() && page) {
        for (QTextEdit* edit : page->findChildren<QTextEdit*>()) {
            if (edit->textCursor().hasSelection()) {
                // Goes through the fragment because the cursor's selectedText separates paragraphs
                // with a Unicode character instead of line breaks.
                text = edit->textCursor().selection().toPlainText();
                break;
            }
        }
    }
    if (text.isEmpty() && page) {
        for (QTableWidget* table : page->findChildren<QTableWidget*>()) {
            const QList<QTableWidgetItem*> cells = table->selectedItems();
            if (cells.isEmpty())
                continue;
            QStringList texts;
            for (const QTableWidgetItem* cell : cells)
                texts.append(cell->text());
            // One cell per line, whatever row it is in: two selected cells "A" and "B" are copied
            // as two lines. Only the first table with a selection counts.
            text = texts.join(QLatin1Char('\n'));
            break;
        }
    }
    if (text.isEmpty()) {
        status_bar->showMessage(QStringLiteral("No text selected"), 2000);
        return;
    }
    QApplication::clipboard()->setText(text);
    status_bar->showMessage(QStringLiteral("Text copied to clipboard"), 2000);
}

// Stops early when no checker is available, so that missing dictionaries are not taken for a page
// without mistakes. Only line edits and text edits are read, not labels or table cells.
void check_spelling(QWidget* page, QWidget* parent)
{
    const SpellCheckService checker;
    if (!checker.is_available()) {
        user_interaction().information(parent, QStringLiteral("Spell Check"),
                                       QStringLiteral("Spell checking is not available.\n\n"
                                                      "Install Hunspell with its British English dictionary"
                                                      " (hunspell-en-gb) to check spelling."));
        return;
    }
    QStringList texts;
    if (page) {
        for (const QLineEdit* edit : page->findChildren<QLineEdit*>())
            texts.append(edit->text());
        for (const QTextEdit* edit : page->findChildren<QTextEdit*>())
            texts.append(edit->toPlainText());
    }
    // Fits the checker to the form find_misspellings expects: the answer is returned and the
    // suggestions are written through the pointer, which must not be null. The checker is captured
    // by reference and outlives the call below.
    const auto knows = [&checker](const QString& word, QStringList* suggestions) {
        const SpellCheckResult result = checker.check_word(word);
        *suggestions = result.suggestions;
        return result.correct;
    };
    const QVector<spelling_report::Misspelling> misspellings = spelling_report::find_misspellings(texts, knows);
    if (misspellings.isEmpty())
        user_interaction().information(parent, QStringLiteral("Spell Check"),
                                       QStringLiteral("No spelling errors found!"));
    else
        user_interaction().warning(parent, QStringLiteral("Spell Check"),
                                   spelling_report::misspellings_message(misspellings));
}

void show_about(QWidget* parent)
{
    // The empty entry becomes a blank line before the feature list when the lines are joined.
    const QStringList lines{QStringLiteral("Corvella App"),
                            QStringLiteral("Desktop Edition for non-VAT bookkeeping"),
                            QStringLiteral("For UK Ltd Companies"),
                            QString(),
                            QStringLiteral("Features:"),
                            QStringLiteral("- Dashboard"),
                            QStringLiteral("- Banking"),
                            QStringLiteral("- Chart of Accounts"),
                            QStringLiteral("- Journal Entries"),
                            QStringLiteral("- Sales Ledger"),
                            QStringLiteral("- Purchase Ledger"),
                            QStringLiteral("- Reports")};
    user_interaction().information(parent, QStringLiteral("About"), lines.join(QLatin1Char('\n')));
}

}  // namespace shell_tools
