#pragma once

#include <QDate>

class QComboBox;
class QLineEdit;
class QWidget;

// Small entry fields the ledgers' pages and dialogs share.

// A date typed as dd/mm/yyyy through the input mask "99/99/9999;_", placeholder "dd/mm/yyyy";
// showing `initial` when it is valid; `width` pixels wide when above 0.
QLineEdit* create_date_input(const QDate& initial = QDate(), int width = 0, QWidget* parent = nullptr);

// Makes a list editable for search without letting it take typed entries: its completer offers
// every entry containing the typed text, letter case ignored. Readable colours as well.
void make_searchable_combo(QComboBox* combo);
