/*
 * Provides the frame shared by dialogs that enter a document with a line grid: form rows, the grid
 * with its buttons and total, window sizing and the path to saving. A derived dialog adds its rows
 * and must hand over its grid through _add_lines before the dialog is shown, because the first
 * showing measures that grid. After that the grid's width signals can widen the window. OK leads
 * to accept, which runs the dialog's own _check_and_save and closes only if that succeeds. A
 * refusal or an exception leaves the window open with its entries intact.
 */
#include "windows/trade_ledgers/line_grid_document_dialog.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "ledger/numbering.h"
#include "widgets/entry_fields.h"
#include "widgets/readable_combo.h"
#include "widgets/screen_fit.h"
#include "windows/trade_ledgers/attachment_field.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

QComboBox* create_party_combo(const QString& party_noun, const QVector<trade::PartyChoice>& parties)
{
    auto* combo = new QComboBox;
    // The prompt carries no id, unlike the party entries, so leaving the list on it can be told
    // from a real choice.
    combo->addItem(QStringLiteral("-- Select ") + party_noun + QStringLiteral(" --"));
    for (const trade::PartyChoice& party : parties)
        combo->addItem(party.code + QStringLiteral(" - ") + party.name, party.id);
    make_searchable_combo(combo);
    return combo;
}

std::optional<trade::PartyChoice> picked_party(const QComboBox* combo, const QVector<trade::PartyChoice>& parties)
{
    const std::optional<qint64> id = picked_id(combo);
    if (!id)
        return std::nullopt;
    // The id is looked up in the list passed in, so this should be the one the combo was filled
    // from. An id that is not in it gives none, the same as no pick.
    for (const trade::PartyChoice& party : parties) {
        if (party.id == *id)
            return party;
    }
    return std::nullopt;
}

QString picked_party_currency(const QComboBox* combo, const QVector<trade::PartyChoice>& parties,
                              const QString& fallback)
{
    const std::optional<trade::PartyChoice> party = picked_party(combo, parties);
    // The fallback stands in only when no party is picked. A picked party with an empty currency
    // returns that empty text.
    return party ? party->currency : fallback;
}

// Sets up only the outer layout and an empty form. The form joins the layout in _add_lines, so
// rows added to it appear in the window only once that has been called.
LineGridDocumentDialog::LineGridDocumentDialog(DatabaseService& db, const DocumentDialogRules& rules, bool editing,
                                               QWidget* parent)
    : QDialog(parent), db_(db), editing_(editing), rules_(rules)
{
    setWindowTitle((editing ? QStringLiteral("Edit ") : QStringLiteral("Add ")) + rules_.noun);
    if (rules_.modal)
        setModal(true);
    resize(700, 500);
    layout_ = new QVBoxLayout(this);
    form_ = new QFormLayout;
}

void LineGridDocumentDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. That and later showings are skipped, so a size the user has chosen is kept.
    if (!event->spontaneous() && !fitted_)
        _fit_width();
}

void LineGridDocumentDialog::_fit_width()
{
    // Measured when first shown, in the fonts and styles the cells are drawn with, and after the
    // stored lines are in; then again as the lines grow. It never narrows: the user may have
    // widened it.
    const QMargins margins = layout()->contentsMargins();
    const int wanted = lines_table->width_for_contents() + margins.left() + margins.right();
    // At a width of 700, a grid that needs 860 with its margins widens the dialog to 860; if it
    // later needs 800, nothing happens. The first fit goes on even when there is room enough, so
    // the window is fitted to the screen at least once.
    if (fitted_ && wanted <= width())
        return;
    fitted_ = true;
    fit_window_to_screen(this, QSize(std::max(width(), wanted), height()));
}

// Stacks the dialog from top to bottom: form, heading, grid, "Add Line", total and buttons. It
// also sets the public pointers to the grid, the total label and the buttons, so code that uses
// them has to run after this call.
void LineGridDocumentDialog::_add_lines(LineGrid* grid)
{
    layout_->addLayout(form_);
    lines_table = grid;
    // A longer account, price, total or description widens the dialog as the opening did.
    connect(grid, &LineGrid::contents_width_changed, this, [this] {
        // Signals sent before the first fit are ignored, since showEvent makes that fit with all
        // the lines in place.
        if (fitted_)
            _fit_width();
    });
    auto* heading = new QLabel(rules_.noun + QStringLiteral(" Lines:"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout_->addWidget(heading);
    layout_->addWidget(grid);
    add_line_btn = new QPushButton(QStringLiteral("Add Line"));
    if (!grid->rules().buttons_take_return)
        add_line_btn->setAutoDefault(false);
    // The grid is the connection's context, so the connection ends when the grid is destroyed and
    // the captured pointer is not used after that.
    connect(add_line_btn, &QPushButton::clicked, grid, [grid] { grid->add_line(); });
    layout_->addWidget(add_line_btn, 0, Qt::AlignLeft);
    total_label = new QLabel;
    total_label->setTextFormat(Qt::PlainText);
    total_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout_->addWidget(total_label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_button = buttons->button(QDialogButtonBox::Ok);
    // accept is virtual: each dialog's own check and save runs before it closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout_->addWidget(buttons);
}

// When editing, the field comes back empty and disabled, and the caller puts the stored number in.
// For a new document the next number is generated as the row is built, before anything is saved.
// It is read-only and not disabled, so it can still be selected and copied.
QLineEdit* LineGridDocumentDialog::_number_input(const QString& numbering)
{
    auto* number = new QLineEdit;
    if (editing_) {
        number->setEnabled(false);
    } else {
        number->setText(NumberingHelper::generate_next_number(db_, numbering));
        number->setReadOnly(true);
        number->setStyleSheet(QStringLiteral("background-color: #f0f0f0; color: #666;"));
    }
    return number;
}

QComboBox* LineGridDocumentDialog::_add_party_row(const QString& party_noun, const QVector<trade::PartyChoice>& parties)
{
    QComboBox* combo = create_party_combo(party_noun, parties);
    form_->addRow(party_noun + QLatin1Char(':'), combo);
    return combo;
}

void LineGridDocumentDialog::_add_attachment_row()
{
    attachment = new AttachmentField;
    form_->addRow(QStringLiteral("Attachment:"), attachment);
}

// Both dates are returned to the caller, while the reference field is kept as a member. The first
// date starts at today; the second starts at whatever the caller has worked out.
LineGridDocumentDialog::DatedRows LineGridDocumentDialog::_add_dated_rows(const QString& date_title,
                                                                          const QString& following_title,
                                                                          const QDate& following)
{
    DatedRows rows;
    rows.date = create_date_input(QDate::currentDate());
    form_->addRow(date_title + QLatin1Char(':'), rows.date);
    rows.following = create_date_input(following);
    form_->addRow(following_title + QLatin1Char(':'), rows.following);
    reference_input = new QLineEdit;
    form_->addRow(QStringLiteral("Reference:"), reference_input);
    return rows;
}

void LineGridDocumentDialog::_show_stored_date(QLineEdit* input, const QVariant& stored)
{
    const QString shown = format_date_for_display(stored);
    // A stored value that gives no display text leaves the field as it was, so a date field keeps
    // its starting date and is not blanked.
    if (!shown.isEmpty())
        input->setText(shown);
}

// Adds the rows in the order they appear: party, linked document, number, date and reason. The
// document list starts with "-- None --" alone, which keeps the link optional; the caller adds the
// documents through the returned pointer.
LineGridDocumentDialog::NoteRows LineGridDocumentDialog::_add_note_rows(const QString& party_noun,
                                                                        const QVector<trade::PartyChoice>& parties,
                                                                        const QString& document_noun,
                                                                        bool readable_documents,
                                                                        const QString& numbering)
{
    NoteRows rows;
    rows.party = _add_party_row(party_noun, parties);
    rows.document = new QComboBox;
    rows.document->addItem(QStringLiteral("-- None --"));
    if (readable_documents)
        apply_readable_combo_stylesheet(rows.document);
    form_->addRow(document_noun + QStringLiteral(" (Optional):"), rows.document);
    rows.number = _number_input(numbering);
    form_->addRow(rules_.noun + QStringLiteral(" Number:"), rows.number);
    rows.date = create_date_input(QDate::currentDate());
    form_->addRow(QStringLiteral("Date:"), rows.date);
    rows.reason = new QLineEdit;
    form_->addRow(QStringLiteral("Reason:"), rows.reason);
    return rows;
}

QString LineGridDocumentDialog::_total_text(double total, const QString& symbol)
{
    return QStringLiteral("Total: ") + format_money(total, symbol);
}

QString LineGridDocumentDialog::_subtotal_and_total_text(double total, const QString& symbol)
{
    // Formatted once and shown twice, so the subtotal and total read exactly alike.
    const QString amount = format_money(total, symbol);
    return QStringLiteral("Subtotal: ") + amount + QStringLiteral(" | Total: ") + amount;
}

trade::SaveQuestion LineGridDocumentDialog::_save_question()
{
    // The returned function holds a pointer to this dialog as the parent of its question, so it
    // must not be called after the dialog is gone.
    return [this](const QString& title, const QString& text) {
        return user_interaction().ask_yes_no(this, title, text, UserInteraction::Answer::No);
    };
}

void LineGridDocumentDialog::_show_unsaved(const trade::DocumentSaveResult& saved)
{
    // A failed save with an empty message shows nothing, so a save that stops without a message
    // ends quietly here.
    if (!saved.ok && !saved.message.isEmpty())
        show_user_message(this, saved.shown());
}

void LineGridDocumentDialog::accept()
{
    try {
        // False means the dialog is to stay open. This function adds no message of its own in that
        // case, so any explanation has to come from the check itself.
        if (!_check_and_save())
            return;
    } catch (const std::exception& error) {
        // Exceptions are turned into a message here because Qt does not support letting them
        // escape into its event loop. With the noun "Invoice" the text starts "Failed to save
        // invoice:", followed by the error and the dialog's own hint.
        const QString text = QStringLiteral("Failed to save ") + rules_.noun.toLower() + QStringLiteral(":\n") +
                             error_text(error) + rules_.failure_hint;
        if (rules_.failure_as_warning)
            user_interaction().warning(this, QStringLiteral("Error"), text);
        else
            user_interaction().critical(this, QStringLiteral("Error"), text);
        return;
    }
    // The base version is called by name: it closes the dialog with the Accepted result, whereas a
    // plain accept() would run the save again.
    QDialog::accept();
}
