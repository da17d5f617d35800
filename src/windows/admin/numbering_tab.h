#pragma once

#include <QMap>
#include <QWidget>

class BasePage;
class QLineEdit;

namespace testing_support {
class NumberingTabDriver;
}

// The admin page's "Numbering Settings" tab: the format and next number of each document type.
class NumberingTab : public QWidget {
    Q_OBJECT
public:
    explicit NumberingTab(BasePage& page);

    void load_numbering_settings();
    void save_numbering_settings();


private:
    // The numbering fields by their setting keys.
    QMap<QString, QLineEdit*> _numbering_fields() const;

    BasePage& page;

    friend class testing_support::NumberingTabDriver;

    QLineEdit* invoice_format_input = nullptr;
    QLineEdit* invoice_start_input = nullptr;
    QLineEdit* estimate_format_input = nullptr;
    QLineEdit* estimate_start_input = nullptr;
    QLineEdit* credit_note_format_input = nullptr;
    QLineEdit* credit_note_start_input = nullptr;
    QLineEdit* debit_note_format_input = nullptr;
    QLineEdit* debit_note_start_input = nullptr;
};
