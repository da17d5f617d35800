#pragma once

#include "services/journals/journal_entry.h"

#include <QDialog>
#include <QVector>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QVBoxLayout;

namespace testing_support {
class JournalDialogDriver;
}

// The journal entry dialog: a header (date, reference, description) and a grid of lines
// (account, description, debit, credit, "Delete") with live totals. It collects what is typed;
// the page's check decides whether OK closes it, so the rules stay in the journals service.
//
// Modes: a manual journal (new, edited, copied), a manual or system journal shown read-only, and
// the accountant year-end journal (its own banner, a fixed reference, plain amount fields).
class JournalDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Edit, ReadOnly, Accountant };

    struct Setup {
        Mode mode = Mode::New;
        // For a read-only journal: dated in a closed period (the orange banner) or the program's own.
        bool locked = false;
        QString date_text;  // dd/mm/yyyy
        QString reference;
        QString description;
        QVector<journals::StoredLine> lines;
        // The accounts the account fields complete from, "code - name".
        QStringList account_choices;
        QString currency_sign = QStringLiteral("£");
    };

    // Runs when OK is pressed, with what the dialog holds; a message keeps the dialog open after
    // it is shown (one without a text keeps it open silently), none closes it as accepted.
    using Check = std::function<std::optional<UserMessage>(const journals::JournalForm&)>;

    JournalDialog(const Setup& setup, Check check, QWidget* parent = nullptr);

    journals::JournalForm form() const;

    // Adds an empty line (the "Add Line" button).
    void add_line();
    // Removes the line whose "Delete" button is `button`, wherever it stands now.
    void delete_line(QPushButton* button);
    void update_totals();
    void run_spell_check_in_dialog();
    void validate_and_accept();

    int line_count() const { return lines_.size(); }

private:
    friend class testing_support::JournalDialogDriver;

    struct LineWidgets {
        QLineEdit* account = nullptr;
        QLineEdit* description = nullptr;
        QLineEdit* debit = nullptr;
        QLineEdit* credit = nullptr;
        QPushButton* delete_button = nullptr;
    };
    const LineWidgets& line(int index) const { return lines_.at(index); }

    QLabel* banner = nullptr;
    QLineEdit* date_input = nullptr;
    QLineEdit* reference_input = nullptr;
    QTextEdit* description_input = nullptr;
    QPushButton* spell_check_button = nullptr;
    QTableWidget* lines_table = nullptr;
    QPushButton* add_line_button = nullptr;
    QLabel* totals_label = nullptr;
    QPushButton* ok_button = nullptr;
    QPushButton* close_button = nullptr;

    QFormLayout* _build_header_form();
    void _build_lines_area(QVBoxLayout* layout);
    QDialogButtonBox* _build_buttons();
    void _add_line(const journals::StoredLine* stored);
    QLineEdit* _amount_field();
    void _set_amount(QLineEdit* field, double value);
    double _amount(const QLineEdit* field) const;

    Setup setup_;
    Check check_;
    QVector<LineWidgets> lines_;
};
