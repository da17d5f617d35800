/*
 * Shows one journal and its lines for entry, editing or viewing, depending on the mode in Setup.
 * The constructor builds the header, the grid and the buttons, then adds a row for each stored
 * line. A line's widgets are held both in the table and in lines_, at the same index, and the two
 * must change together. Each amount edit clears the opposite side where needed and sums lines_
 * again. OK gathers the fields into a JournalForm and hands it to the caller's check, and the
 * dialog closes as accepted only if nothing is refused.
 */
#include "windows/journals/journal_dialog.h"

#include "core/error_text.h"
#include "documents/spell_check_service.h"
#include "documents/user_interaction.h"
#include "services/shell/spelling_report.h"
#include "widgets/amount_input.h"

#include <QCompleter>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Same order as the headings and widths set in _build_lines_area.
enum Column { AccountColumn, DescriptionColumn, DebitColumn, CreditColumn, ActionsColumn };

// The plain text format keeps the label from reading anything in the text as markup.
QLabel* _banner(const QString& text, const QString& colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("background-color: %1; color: white; font-weight: bold; padding: 8px;").arg(colour));
    return label;
}

QString window_title(const JournalDialog::Setup& setup)
{
    switch (setup.mode) {
    case JournalDialog::Mode::Accountant:
        return QStringLiteral("Add Accountant YE Journal");
    case JournalDialog::Mode::ReadOnly:
        return QStringLiteral("View Journal Entry (Read-Only)");
    case JournalDialog::Mode::New:
        return QStringLiteral("Add Journal Entry");
    // Edit leaves the switch for the return below. Without a default case, a compiler can warn
    // when a mode is added and not handled here.
    case JournalDialog::Mode::Edit:
        break;
    }
    return QStringLiteral("Edit Journal Entry");
}

// Why the journal is shown as it is; none for one that can be edited.
QLabel* mode_banner(const JournalDialog::Setup& setup)
{
    if (setup.mode == JournalDialog::Mode::Accountant)
        return _banner(QStringLiteral("ℹ️ Reference is automatically set to 'Accountant YE Adj Jnl'.\n"
                                      "Year-end routine handles date locking - you cannot post journals on or "
                                      "before locked dates."),
                       QStringLiteral("#f39c12"));
    // New and Edit have no banner, so the caller must expect null.
    if (setup.mode != JournalDialog::Mode::ReadOnly)
        return nullptr;
    // Tested first, so a system-generated journal in a closed period is shown as locked. Any other
    // read-only journal is taken to be system-generated.
    if (setup.locked)
        return _banner(QStringLiteral("⚠️ This journal is locked (period closed). You can view but not edit."),
                       QStringLiteral("#f39c12"));
    return _banner(QStringLiteral("⚠️ This is a system-generated journal. It cannot be edited or deleted. To "
                                  "make changes, edit the source transaction (invoice, bill, or bank "
                                  "transaction) instead."),
                   QStringLiteral("#e74c3c"));
}

// The plain amount field of the accountant journal selects its text when it gains the focus,
// so the first key replaces the amount.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Selecting at once would not last when the focus came from a mouse click, because the
            // field handles the press after this event and places the cursor. The zero timer waits
            // until that is done. With the field as context, the call is dropped if the field is
            // deleted first.
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        }
        // The event is only observed and goes on to the field as usual.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

JournalDialog::JournalDialog(const Setup& setup, Check check, QWidget* parent)
    : QDialog(parent), setup_(setup), check_(std::move(check))
{
    setModal(true);
    resize(1000, 700);
    setWindowTitle(window_title(setup));
    auto* layout = new QVBoxLayout(this);
    banner = mode_banner(setup);
    if (banner)
        layout->addWidget(banner);
    layout->addLayout(_build_header_form());
    _build_lines_area(layout);
    layout->addWidget(_build_buttons());

    // The rows come last because _add_line writes to the table and the totals label, which
    // _build_lines_area creates.
    for (const journals::StoredLine& stored : setup.lines)
        _add_line(&stored);
    // A journal without lines opens with two blank rows, room for one debit and one credit.
    if (setup.lines.isEmpty()) {
        _add_line(nullptr);
        _add_line(nullptr);
    }
}

QFormLayout* JournalDialog::_build_header_form()
{
    const bool read_only = setup_.mode == Mode::ReadOnly;
    auto* form = new QFormLayout;
    date_input = new QLineEdit;
    date_input->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    // The mask keeps the slashes in place and admits only digits, so a blank date reads back from
    // text() as "//" and not as empty text. It fixes the shape and not the value: 99/99/2024 can
    // be typed, and judging it is left to the check run on OK.
    date_input->setInputMask(QStringLiteral("99/99/9999;_"));
    date_input->setMinimumHeight(28);
    date_input->setText(setup_.date_text);
    form->addRow(QStringLiteral("Date:"), date_input);
    reference_input = new QLineEdit(setup_.reference);
    form->addRow(QStringLiteral("Reference:"), reference_input);
    description_input = new QTextEdit;
    // Pasted text loses its formatting, in keeping with form(), which reads the description as
    // plain text.
    description_input->setAcceptRichText(false);
    description_input->setPlainText(setup_.description);
    description_input->setMaximumHeight(60);
    form->addRow(QStringLiteral("Description:"), description_input);
    // The accountant journal fixes only the reference; its date and description stay open. The
    // spelling button is made in the last branch alone, for the New and Edit modes.
    if (setup_.mode == Mode::Accountant) {
        reference_input->setReadOnly(true);
        reference_input->setStyleSheet(QStringLiteral("background-color: #f0f0f0;"));
    } else if (read_only) {
        date_input->setReadOnly(true);
        reference_input->setReadOnly(true);
        description_input->setReadOnly(true);
    } else {
        spell_check_button = new QPushButton(QStringLiteral("Check spelling"));
        spell_check_button->setStyleSheet(QStringLiteral("font-size: 11px;"));
        spell_check_button->setToolTip(QStringLiteral("Check Reference, Description and line descriptions for "
                                                      "spelling\n(needs the spelling checker and its en_GB "
                                                      "dictionary installed)"));
        connect(spell_check_button, &QPushButton::clicked, this, &JournalDialog::run_spell_check_in_dialog);
        form->addRow(QString(), spell_check_button);
    }
    return form;
}

void JournalDialog::_build_lines_area(QVBoxLayout* layout)
{
    const bool read_only = setup_.mode == Mode::ReadOnly;
    auto* lines_title = new QLabel(QStringLiteral("Journal Lines:"));
    lines_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(lines_title);

    // Starts without rows; _add_line appends them together with their entries in lines_. The five
    // columns are those of the Column enum.
    lines_table = new QTableWidget(0, 5);
    lines_table->setHorizontalHeaderLabels({QStringLiteral("Account"), QStringLiteral("Description"),
                                            QStringLiteral("Debit"), QStringLiteral("Credit"),
                                            QStringLiteral("Actions")});
    const int widths[] = {300, 200, 120, 120, 80};
    for (int column = 0; column < 5; ++column)
        lines_table->setColumnWidth(column, widths[column]);
    lines_table->horizontalHeader()->setStretchLastSection(false);
    lines_table->verticalHeader()->setVisible(false);
    add_line_button = new QPushButton(QStringLiteral("Add Line"));
    connect(add_line_button, &QPushButton::clicked, this, &JournalDialog::add_line);
    // The single arg() call replaces both %1 markers, so debit and credit start with the same zero
    // amount.
    totals_label = new QLabel(QStringLiteral("Total Debit: %1 | Total Credit: %1").arg(setup_.currency_sign + "0.00"));
    totals_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    if (setup_.mode == Mode::Accountant) {
        layout->addWidget(add_line_button);
        layout->addWidget(lines_table, 1);
    } else {
        layout->addWidget(lines_table, 1);
        layout->addWidget(add_line_button);
    }
    layout->addWidget(totals_label);
    if (read_only) {
        add_line_button->setEnabled(false);
        add_line_button->setToolTip(QStringLiteral("Cannot add lines - system-generated or locked journal"));
    }
}

// OK is wired to validate_and_accept and not straight to accept, so a refusal can keep the dialog
// open. The read-only form has just a Close button, which rejects, so the caller does not take
// viewing for a finished edit.
QDialogButtonBox* JournalDialog::_build_buttons()
{
    auto* buttons = new QDialogButtonBox;
    if (setup_.mode == Mode::ReadOnly) {
        close_button = buttons->addButton(QDialogButtonBox::Close);
        connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
    } else {
        ok_button = buttons->addButton(QDialogButtonBox::Ok);
        auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
        connect(ok_button, &QPushButton::clicked, this, &JournalDialog::validate_and_accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    return buttons;
}

void JournalDialog::add_line()
{
    _add_line(nullptr);
}

// Gives an AmountInput in all modes but the accountant's, which gets a plain line edit with its
// own validator. Both take 0 to 999999999 with two decimals. The rest of the dialog holds either
// as a QLineEdit and goes through _amount and _set_amount, which work with both.
QLineEdit* JournalDialog::_amount_field()
{
    if (setup_.mode != Mode::Accountant)
        return new AmountInput(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0, 999999999.0, 2);
    auto* field = new QLineEdit(QStringLiteral("0.00"));
    field->setPlaceholderText(QStringLiteral("0.00"));
    field->setMinimumHeight(28);
    field->setStyleSheet(QStringLiteral("font-size: 13px;"));
    auto* validator = new QDoubleValidator(0.0, 999999999.0, 2, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the point the decimal sign whatever the system's settings are, matching
    // the "0.00" the field starts with.
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    // installEventFilter does not take ownership, so the field is made the filter's parent and
    // both go together.
    field->installEventFilter(new SelectOnFocus(field));
    return field;
}

// The cast finds out which kind of field this is. The plain field has no setValue, so its text is
// written directly with two decimals and nothing below zero: 12.5 becomes "12.50" and -3 becomes
// "0.00".
void JournalDialog::_set_amount(QLineEdit* field, double value)
{
    if (auto* amount = qobject_cast<AmountInput*>(field))
        amount->setValue(value);
    else
        field->setText(QString::asprintf("%.2f", qMax(0.0, value)));
}

// Goes by the text, which both kinds of field have, so no cast is needed here.
double JournalDialog::_amount(const QLineEdit* field) const
{
    return journals::read_entry_amount(field->text());
}

// Adds a row at the end, blank when `stored` is null. `stored` is read only during the call and is
// not kept.
void JournalDialog::_add_line(const journals::StoredLine* stored)
{
    const bool read_only = setup_.mode == Mode::ReadOnly;
    LineWidgets widgets;
    widgets.account = new QLineEdit;
    widgets.account->setPlaceholderText(QStringLiteral("Type account code or name to search..."));
    widgets.account->setMinimumHeight(28);
    // The completer finds the typed text anywhere in a choice, whatever its case, so "bank" also
    // finds a choice with "Bank" in the middle. It only suggests: the field still accepts other
    // text, which the check has to judge.
    if (!read_only) {
        auto* completer = new QCompleter(setup_.account_choices, widgets.account);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setMaxVisibleItems(10);
        widgets.account->setCompleter(completer);
    }
    widgets.description = new QLineEdit;
    widgets.debit = _amount_field();
    widgets.credit = _amount_field();
    widgets.delete_button = new QPushButton(QStringLiteral("Delete"));
    widgets.delete_button->setStyleSheet(
        QStringLiteral("background-color: #e74c3c; color: white; font-size: 10px;"));

    if (stored) {
        widgets.account->setText(journals::account_field_text(*stored));
        widgets.description->setText(stored->line.description);
    }
    QLineEdit* debit = widgets.debit;
    QLineEdit* credit = widgets.credit;
    // A line has a debit or a credit, not both: a positive amount on one side sets the other to
    // zero. With a debit of 50, typing 20 as credit clears the debit. That change runs this
    // handler in turn, but an amount of 0 fails the first test, so the two handlers do not go on
    // clearing each other.
    connect(debit, &QLineEdit::textChanged, this, [this, debit, credit] {
        if (_amount(debit) > 0 && _amount(credit) != 0.0)
            _set_amount(credit, 0.0);
        update_totals();
    });
    connect(credit, &QLineEdit::textChanged, this, [this, debit, credit] {
        if (_amount(credit) > 0 && _amount(debit) != 0.0)
            _set_amount(debit, 0.0);
        update_totals();
    });
    // Set after the connections, so the handlers run for stored amounts too. A line with debit 0
    // and credit 75 comes through unchanged, as the credit finds no debit to clear.
    if (stored) {
        _set_amount(debit, stored->line.debit);
        _set_amount(credit, stored->line.credit);
    }
    QPushButton* delete_button = widgets.delete_button;
    // The handler captures the button and not the row number, because deleting an earlier line
    // moves the later rows up.
    connect(delete_button, &QPushButton::clicked, this, [this, delete_button] { delete_line(delete_button); });
    if (read_only) {
        widgets.account->setEnabled(false);
        widgets.description->setReadOnly(true);
        debit->setEnabled(false);
        credit->setEnabled(false);
        delete_button->setEnabled(false);
        delete_button->setToolTip(QStringLiteral("Cannot delete - system-generated or locked journal"));
    }

    // The new row's number equals the size of lines_ before the append below, which keeps the two
    // parallel. setCellWidget hands the widgets to the table; the entry in lines_ only refers to
    // them.
    const int row = lines_table->rowCount();
    lines_table->insertRow(row);
    lines_table->setCellWidget(row, AccountColumn, widgets.account);
    lines_table->setCellWidget(row, DescriptionColumn, widgets.description);
    lines_table->setCellWidget(row, DebitColumn, debit);
    lines_table->setCellWidget(row, CreditColumn, credit);
    lines_table->setCellWidget(row, ActionsColumn, delete_button);
    lines_.append(widgets);
    // Needed although the handlers may already have run while the amounts were set: at that point
    // the line was not yet in lines_ and its amounts were not counted.
    update_totals();
}

// Finds the line by its Delete button, since the button is all the click handler knows. A button
// that is not in the list removes nothing. No minimum is kept, so the last line can be deleted
// too.
void JournalDialog::delete_line(QPushButton* button)
{
    for (int i = 0; i < lines_.size(); ++i) {
        if (lines_.at(i).delete_button == button) {
            // The entry goes together with its row, because removeRow discards the cell widgets
            // and an entry left behind would have update_totals and form() read fields that are
            // gone.
            lines_.remove(i);
            // The grid and the list stay parallel: the line's row is its index.
            lines_table->removeRow(i);
            break;
        }
    }
    update_totals();
}

// Adds up all the fields afresh each time and keeps no running total, so it is right after any
// edit, addition or deletion. Debits of 30 and 70 against one credit of 100 give 100 on both
// sides. totals_text decides whether the journal balances; only the colour is chosen here, green
// or red.
void JournalDialog::update_totals()
{
    double debit = 0.0;
    double credit = 0.0;
    for (const LineWidgets& line : lines_) {
        debit += _amount(line.debit);
        credit += _amount(line.credit);
    }
    const journals::TotalsText totals = journals::totals_text(debit, credit, setup_.currency_sign);
    totals_label->setText(totals.text);
    totals_label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                                    .arg(totals.balanced ? QStringLiteral("#27ae60") : QStringLiteral("#e74c3c")));
}

// Amounts and accounts are passed on as typed, not as numbers or codes, so the check sees what the
// user sees. Blank lines are included, in the order of the grid.
journals::JournalForm JournalDialog::form() const
{
    journals::JournalForm form;
    form.date_text = date_input->text();
    form.reference = reference_input->text();
    form.description = description_input->toPlainText();
    for (const LineWidgets& line : lines_) {
        form.lines.append(
            {line.account->text(), line.description->text(), line.debit->text(), line.credit->text()});
    }
    return form;
}

// Only reports: no field is changed, and the user makes the corrections. Any standard exception,
// including one from creating the checker, ends in a warning and leaves the dialog open.
void JournalDialog::run_spell_check_in_dialog()
{
    try {
        SpellCheckService checker;
        if (!checker.is_available()) {
            user_interaction().information(
                this, QStringLiteral("Spell Check"),
                QStringLiteral("Spell checking is not available.\n\nInstall Hunspell with its British English "
                               "dictionary (hunspell-en-gb) to check spelling."));
            return;
        }
        // Accounts and amounts are left out; only the free text is checked, starting with the
        // reference and the description and followed by each line's description.
        QStringList texts = {reference_input->text().trimmed(), description_input->toPlainText().trimmed()};
        for (const LineWidgets& line : lines_)
            texts.append(line.description->text().trimmed());
        // Adapts the checker to the callback that find_misspellings takes: the return value says
        // whether the word is right, and the suggestions go out through the pointer. It holds the
        // checker by reference, so it must not be used beyond this block.
        const auto knows = [&checker](const QString& word, QStringList* suggestions) {
            const SpellCheckResult result = checker.check_word(word);
            *suggestions = result.suggestions;
            return result.correct;
        };
        const QVector<spelling_report::Misspelling> misspellings = spelling_report::find_misspellings(texts, knows);
        if (misspellings.isEmpty()) {
            user_interaction().information(this, QStringLiteral("Spell Check"),
                                           QStringLiteral("No spelling errors found."));
            return;
        }
        QString text = QStringLiteral("Misspelled words:\n\n");
        for (const spelling_report::Misspelling& misspelling : misspellings) {
            text += QStringLiteral("• ") + misspelling.word;
            // At most three suggestions are shown for a word; mid() simply returns fewer when
            // there are fewer.
            if (!misspelling.suggestions.isEmpty())
                text += QStringLiteral(" → ") + misspelling.suggestions.mid(0, 3).join(QStringLiteral(", "));
            text += QLatin1Char('\n');
        }
        user_interaction().warning(this, QStringLiteral("Spell Check"), text);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Spell Check"),
                                   QStringLiteral("Spell check failed: ") + error_text(error));
    }
}

void JournalDialog::validate_and_accept()
{
    // The form is gathered anew on each OK, so a second try is judged on the corrected fields.
    // Without a check, the dialog accepts at once.
    const std::optional<UserMessage> refusal = check_ ? check_(form()) : std::nullopt;
    if (refusal) {
        // A refusal without a text is the user's own No: the dialog stays as it is.
        if (!refusal->text.isEmpty())
            show_user_message(this, *refusal);
        return;
    }
    // Nothing is written here. The fields live as long as the dialog, so the caller can still read
    // form() after it has closed.
    accept();
}
