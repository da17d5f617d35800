#pragma once

#include <QDate>

#include <optional>

class QComboBox;
class QLineEdit;
class QString;
class QTableWidget;
class QWidget;

// Small entry fields the ledgers' pages and dialogs share.

// A date typed as dd/mm/yyyy through the input mask "99/99/9999;_", placeholder "dd/mm/yyyy";
// showing `initial` when it is valid; `width` pixels wide when above 0.
QLineEdit* create_date_input(const QDate& initial = QDate(), int width = 0, QWidget* parent = nullptr);

// A typed date checked as the dashboard checks its period: a date typed as d/m/yyyy is written
// back padded (dd/mm/yyyy) and the field unmarked; any other text marks the field (pale red, red
// border) and is refused in an "Invalid Date" warning over `parent`. An empty field (or the bare
// separators of an empty masked one) is unmarked without a word. True for a date.
bool validate_date_field(QLineEdit* field, QWidget* parent);

// A filter's date field checked so (validate_date_field) each time its editing ends: Return, or
// the focus leaving it.
void check_typed_date(QLineEdit* field);

// Makes a list whose first entry is a prompt ("-- Select N/C --") editable for search without
// letting it take typed entries: its completer offers every entry containing the typed text,
// letter case ignored, and a key that would leave text no entry contains is refused. Typing over
// the prompt replaces it. When the typing ends (Return, or the focus leaving), the text picks the
// entry it names: an entry's whole text, its code (the text before " - " carried as the entry's
// data), or the one entry containing it; text that several entries contain stays as typed.
// Readable colours as well.
void make_searchable_combo(QComboBox* combo);

// The outer width at which `combo` shows `text` whole in its field (its line edit's, when editable).
int combo_width_for(const QComboBox* combo, const QString& text);

// The id the entry picked carries as its data; none for an entry carrying none (a placeholder
// such as "-- Select Bank Account --").
std::optional<qint64> picked_id(const QComboBox* combo);

// A code list (a searchable list whose first entry is a placeholder and whose other entries carry
// their code as data, shown "{code} - {name}"): the code of the entry picked, or the text typed
// up to the first " - " when an entry carries it; empty when neither.
QString picked_or_typed_code(const QComboBox* combo);

// The same, but a typed code that no entry carries is given as typed, for the caller to check
// against the chart; the placeholder (entry 0) as typed text gives empty.
QString picked_or_typed_any_code(const QComboBox* combo);

// Picks the entry carrying `code`; a code that is not listed changes nothing.
void pick_listed_code(QComboBox* combo, const QString& code);

// The row of a table that holds `cell_widget` in one of its cells; -1 when none does. Rows move
// when one above them is removed, so handlers look their row up anew.
int row_of_cell_widget(const QTableWidget* table, const QWidget* cell_widget);
