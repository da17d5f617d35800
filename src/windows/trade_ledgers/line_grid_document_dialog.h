#pragma once

#include "services/trade_ledgers/document_entry.h"
#include "services/trade_ledgers/document_save.h"

#include <QDialog>

#include <optional>

class AttachmentField;
class QDate;
class DatabaseService;
class LineGrid;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QVBoxLayout;
namespace testing_support {
class LineGridDriver;
}

// "-- Select {party} --", then the parties shown "{code} - {name}" carrying their id, with
// type-ahead.
QComboBox* create_party_combo(const QString& party_noun, const QVector<trade::PartyChoice>& parties);
// The picked party; none while the prompt is shown.
std::optional<trade::PartyChoice> picked_party(const QComboBox* combo, const QVector<trade::PartyChoice>& parties);
// The picked party's currency; `fallback` while none is picked.
QString picked_party_currency(const QComboBox* combo, const QVector<trade::PartyChoice>& parties,
                              const QString& fallback);

// What a document dialog says of itself.
struct DocumentDialogRules {
    // "Estimate": "Add Estimate", "Edit Estimate", "Estimate Lines:", "Failed to save estimate:".
    QString noun;
    bool modal = true;
    // A save that throws is told in a warning box, not an error box.
    bool failure_as_warning = false;
    // Added to the text of a save that throws.
    QString failure_hint;
};

// The shape the document dialogs of both ledgers share: a form of the document's own fields on
// top, the line grid with "Add Line", the totals and OK and Cancel below. OK runs the dialog's
// check and save while it is still open, so a refused or failed save keeps everything typed; it
// closes only once saved.
class LineGridDocumentDialog : public QDialog {
    Q_OBJECT
public slots:
    void accept() override;

protected:
    // `editing` a stored document, not a new one.
    LineGridDocumentDialog(DatabaseService& db, const DocumentDialogRules& rules, bool editing, QWidget* parent);

    // Puts the grid under the form, with its section: "{noun} Lines:", "Add Line", the totals,
    // OK and Cancel.
    void _add_lines(LineGrid* grid);
    // The number field: a stored document's disabled; a new one's the next free number of the
    // `numbering` kind, read-only and greyed.
    QLineEdit* _number_input(const QString& numbering);
    // Adds the "{party_noun}:" row, a party combo (create_party_combo).
    QComboBox* _add_party_row(const QString& party_noun, const QVector<trade::PartyChoice>& parties);
    // Adds the "Attachment:" row to the form.
    void _add_attachment_row();

    // The document's date (today) and the date that follows from it.
    struct DatedRows {
        QLineEdit* date = nullptr;
        QLineEdit* following = nullptr;
    };
    // "{date_title}:" and "{following_title}:" rows, then "Reference:".
    DatedRows _add_dated_rows(const QString& date_title, const QString& following_title, const QDate& following);
    // A stored date shows in `input`; an empty one leaves the date it has.
    static void _show_stored_date(QLineEdit* input, const QVariant& stored);

    // The rows of a credit or debit note: the party, the document it may be linked to ("-- None --"
    // first), "{noun} Number:", "Date:" (today) and "Reason:".
    struct NoteRows {
        QComboBox* party = nullptr;
        QComboBox* document = nullptr;
        QLineEdit* number = nullptr;
        QLineEdit* date = nullptr;
        QLineEdit* reason = nullptr;
    };
    // `document_noun` "Invoice" gives "Invoice (Optional):"; `readable_documents` gives the
    // document list the readable combo style.
    NoteRows _add_note_rows(const QString& party_noun, const QVector<trade::PartyChoice>& parties,
                            const QString& document_noun, bool readable_documents, const QString& numbering);
    // "Total: {amount}" and "Subtotal: {amount} | Total: {amount}".
    static QString _total_text(double total, const QString& symbol);
    static QString _subtotal_and_total_text(double total, const QString& symbol);

    // Hands the input to the save; tells a refusal or a failed save itself. True once saved.
    virtual bool _check_and_save() = 0;
    // The save's question in a Yes/No box, No by default.
    trade::SaveQuestion _save_question();
    // Shows what a save answered when it saved nothing; nothing when the user declined.
    void _show_unsaved(const trade::DocumentSaveResult& saved);

    void showEvent(QShowEvent* event) override;

    DatabaseService& db_;
    const bool editing_;
    QVBoxLayout* layout_ = nullptr;
    QFormLayout* form_ = nullptr;
    LineGrid* lines_table = nullptr;
    QLabel* total_label = nullptr;
    // The "Reference:" and "Attachment:" rows, where the form has them.
    QLineEdit* reference_input = nullptr;
    AttachmentField* attachment = nullptr;

private:
    friend class testing_support::LineGridDriver;

    // Wide enough, as far as the screen allows, for the grid to show every column whole: when
    // first shown, and whenever a line grows.
    void _fit_width();

    const DocumentDialogRules& rules_;
    bool fitted_ = false;
    QPushButton* add_line_btn = nullptr;
    QPushButton* ok_button = nullptr;
};
