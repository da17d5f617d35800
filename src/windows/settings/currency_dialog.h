#pragma once

#include <QDialog>

class QLineEdit;

// "Add Currency", or "Edit Currency" with the code fixed: code, name, country and symbol.
class CurrencyDialog : public QDialog {
    Q_OBJECT
public:
    // An empty code adds; a code edits that currency.
    CurrencyDialog(const QString& code, const QString& name, const QString& country, const QString& symbol,
                   QWidget* parent = nullptr);

    bool is_edit() const { return editing_; }

    QLineEdit* code_input = nullptr;
    QLineEdit* name_input = nullptr;
    QLineEdit* country_input = nullptr;
    QLineEdit* symbol_input = nullptr;

private:
    bool editing_ = false;
};
