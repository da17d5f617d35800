#pragma once

#include <QDialog>

class QLineEdit;

namespace testing_support {
class CurrencyDialogDriver;
}

// "Add Currency", or "Edit Currency" with the code fixed: code, name, country and symbol.
class CurrencyDialog : public QDialog {
    Q_OBJECT
public:
    // An empty code adds; a code edits that currency.
    CurrencyDialog(const QString& code, const QString& name, const QString& country, const QString& symbol,
                   QWidget* parent = nullptr);

    bool is_edit() const { return editing_; }

    // The four fields as typed.
    struct Entry {
        QString code;
        QString name;
        QString country;
        QString symbol;
    };
    Entry entry() const;

private:
    bool editing_ = false;

    friend class testing_support::CurrencyDialogDriver;

    QLineEdit* code_input = nullptr;
    QLineEdit* name_input = nullptr;
    QLineEdit* country_input = nullptr;
    QLineEdit* symbol_input = nullptr;
};
