/*
 * Sets up and reads two kinds of entry field: combo boxes searched by typing, and date fields
 * checked when editing ends. make_searchable_combo attaches a validator that refuses text no entry
 * contains, and a watcher that turns the typed text into the current entry on Enter or when the
 * focus leaves; the picked_ functions then read the choice. Entry 0 of such a combo counts as the
 * prompt, not as a choice. check_typed_date puts a watcher on a field that calls
 * validate_date_field, which tidies or marks the text. The helper objects belong to their widgets
 * and go with them.
 */
#include "widgets/entry_fields.h"

#include "core/dates.h"
#include "documents/user_interaction.h"
#include "widgets/fitted_line_edit.h"
#include "widgets/readable_combo.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace {

// The dynamic property in which a marked field keeps the style sheet it had before; it is set only
// while the field is marked.
const char* const kUnmarkedStyle = "unmarked_style";

// Text some entry of the list contains, letter case ignored; the prompt typed over gives way to
// what was typed.
class EntryTextValidator : public QValidator {
public:
    explicit EntryTextValidator(QComboBox* combo) : QValidator(combo), combo_(combo) {}

    State validate(QString& input, int& position) const override
    {
        const QString prompt = combo_->count() > 0 ? combo_->itemText(0) : QString();
        const int at = prompt.isEmpty() ? -1 : input.indexOf(prompt);
        // The prompt alone stays; longer text means something was typed around it. With the prompt
        // "All", an x typed at its end gives "Allx", which becomes "x" with the cursor moved from
        // 4 to 1. A cursor inside the prompt goes to where the prompt began.
        if (at >= 0 && input.size() > prompt.size()) {
            input.remove(at, prompt.size());
            position = std::clamp(position >= at + prompt.size() ? position - prompt.size() : at, 0,
                                  static_cast<int>(input.size()));
        }
        // Accepted so that the user can clear the field and type afresh.
        if (input.isEmpty())
            return Acceptable;
        bool contained = false;
        for (int i = 0; i < combo_->count(); ++i) {
            const QString entry = combo_->itemText(i);
            if (entry.compare(input, Qt::CaseInsensitive) == 0)
                return Acceptable;
            contained = contained || entry.contains(input, Qt::CaseInsensitive);
        }
        // Intermediate lets the typing go on, while Invalid makes the field refuse the change.
        return contained ? Intermediate : Invalid;
    }

private:
    QComboBox* combo_;
};

// The entry the typed text names: its whole text, its code, or the only entry containing it.
int named_entry(const QComboBox* combo, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return -1;
    const int whole = combo->findText(text, Qt::MatchFixedString);
    if (whole >= 0)
        return whole;
    // "6000 - Tr" is looked up as code 6000, and text without the separator is looked up entire.
    // Index 0 is the prompt and does not count as a find.
    const int coded = combo->findData(typed.section(QStringLiteral(" - "), 0, 0).trimmed());
    if (coded > 0)
        return coded;
    int found = -1;
    for (int i = 1; i < combo->count(); ++i) {
        if (!combo->itemText(i).contains(text, Qt::CaseInsensitive))
            continue;
        // A second match leaves the text ambiguous, so nothing is picked rather than the first one
        // found.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

// Typing over the prompt replaces it, and the text picks its entry when the typing ends.
class SearchableComboTyping : public QObject {
public:
    explicit SearchableComboTyping(QComboBox* combo) : QObject(combo), combo_(combo)
    {
        // The list holds the focus for its field and hands keys on without passing them through
        // the field's filters: watched on both.
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
        // The completer's list coming and going sends the focus events out of order: the focus
        // leaving is told by the application instead.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Focus moving between the list, its field and the drop-down is not leaving: picking
            // then would cut the typing short.
            if (_holds(old) && !_holds(now))
                _pick_named_entry();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QLineEdit* edit = combo_->lineEdit();
        if (watched != edit && watched != combo_)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // After the click that gave the focus has placed the cursor.
            if (combo_->currentIndex() == 0 && edit->text() == combo_->itemText(0))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                _pick_named_entry();
            break;
        }
        default:
            break;
        }
        // The event is only observed: the field and the list still handle it, after an Enter has
        // already picked the entry.
        return false;
    }

private:
    // The list, its field or the completer's drop-down.
    bool _holds(const QWidget* widget) const
    {
        if (!widget)
            return false;
        const QCompleter* completer = combo_->completer();
        return widget == combo_ || widget == combo_->lineEdit() || (completer && widget == completer->popup());
    }

    // Text that names no entry leaves the current index alone, so index and text can differ
    // afterwards; picked_or_typed_code therefore compares the two.
    void _pick_named_entry()
    {
        const int entry = named_entry(combo_, combo_->currentText());
        if (entry >= 0)
            combo_->setCurrentIndex(entry);
    }

    QComboBox* combo_;
};

void mark_invalid(QLineEdit* field)
{
    // Saved at the first marking only: a second one would store the red style as the original, and
    // unmark could no longer take it off.
    if (!field->property(kUnmarkedStyle).isValid())
        field->setProperty(kUnmarkedStyle, field->styleSheet());
    field->setStyleSheet(field->property(kUnmarkedStyle).toString() +
                         QStringLiteral(" QLineEdit { background-color: #ffe6e6; border: 1px solid #ff0000; }"));
}

void unmark(QLineEdit* field)
{
    const QVariant unmarked = field->property(kUnmarkedStyle);
    if (!unmarked.isValid())
        return;
    field->setStyleSheet(unmarked.toString());
    // An invalid value removes the property, so the next marking saves the style sheet afresh.
    field->setProperty(kUnmarkedStyle, QVariant());
}

// Checks its field when editing ends. The warning box takes the focus, which ends the editing of
// whichever date field had it: one check at a time, and none for the focus moving to a box or
// another window.
class TypedDateCheck : public QObject {
public:
    explicit TypedDateCheck(QLineEdit* field) : QObject(field), field_(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_)
            return false;
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                _check();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                _check();
        }
        return false;
    }

private:
    void _check()
    {
        static bool checking = false;
        if (checking)
            return;
        checking = true;
        validate_date_field(field_, field_->window());
        checking = false;
    }

    QLineEdit* field_;
};

}  // namespace

QLineEdit* create_date_input(const QDate& initial, int width, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    // text() leaves out the mask's blanks, so an untouched field reads "//", which
    // validate_date_field treats as empty.
    field->setInputMask(QStringLiteral("99/99/9999;_"));
    field->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    if (initial.isValid())
        field->setText(initial.toString(QStringLiteral("dd/MM/yyyy")));
    if (width > 0)
        field->setFixedWidth(width);
    return field;
}

// The outer width at which the combo shows `text` whole: the text's own width, measured through
// the line edit when there is one, to which the style adds the frame and the arrow.
int combo_width_for(const QComboBox* combo, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = text;
    const int field = combo->lineEdit() ? line_edit_width_for(combo->lineEdit(), text)
                                        : combo->fontMetrics().horizontalAdvance(text);
    const QSize contents(field, combo->fontMetrics().height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width();
}

// True only for a valid date. An empty field gives false as well, but loses its mark and raises no
// warning, so false alone does not mean a wrong entry.
bool validate_date_field(QLineEdit* field, QWidget* parent)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty() || text == QLatin1String("//")) {
        unmark(field);
        return false;
    }
    const QDate date = date_from_display_text(text);
    if (date.isValid()) {
        const QString padded = date_to_display_text(date);
        // Written back only when it differs, since setText moves the cursor to the end and clears
        // the undo history.
        if (field->text() != padded)
            field->setText(padded);
        unmark(field);
        return true;
    }
    mark_invalid(field);
    user_interaction().warning(parent, QStringLiteral("Invalid Date"),
                               QStringLiteral("Please enter a valid date in dd/mm/yyyy format.\nExample: 01/01/2024"));
    return false;
}

void check_typed_date(QLineEdit* field) { new TypedDateCheck(field); }

void make_searchable_combo(QComboBox* combo)
{
    // Must come first: a combo that is not editable has no line edit and no completer, and the
    // lines below use both.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    combo->setValidator(new EntryTextValidator(combo));
    new SearchableComboTyping(combo);
    apply_readable_combo_stylesheet(combo);
}

// Empty when nothing is current or the current entry carries no data. Only the current entry is
// asked, not text typed over it.
std::optional<qint64> picked_id(const QComboBox* combo)
{
    const QVariant id = combo->currentData();
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

QString picked_or_typed_code(const QComboBox* combo)
{
    const QString typed = combo->currentText().trimmed();
    // An entry stays current while its text is typed over: the text decides.
    if (combo->currentIndex() > 0 && typed == combo->itemText(combo->currentIndex()))
        return combo->currentData().toString();
    if (typed.isEmpty())
        return QString();
    // Cut before trimming: "3000 - " is code 3000 as well.
    const QString code = combo->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
    // Only a listed code is returned: with no entry for 9999, "9999 - Rent" gives an empty string,
    // as does the prompt's own code at index 0.
    return combo->findData(code) > 0 ? code : QString();
}

// Like picked_or_typed_code, but a code the list does not have is returned as typed: "9999 - Rent"
// gives 9999. The prompt's text gives an empty string.
QString picked_or_typed_any_code(const QComboBox* combo)
{
    const QString typed = combo->currentText().trimmed();
    if (combo->currentIndex() > 0 && typed == combo->itemText(combo->currentIndex()))
        return combo->currentData().toString();
    if (typed.isEmpty() || (combo->count() > 0 && typed == combo->itemText(0)))
        return QString();
    return combo->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
}

// An empty or unlisted code, or one found at index 0, leaves the present choice as it was.
void pick_listed_code(QComboBox* combo, const QString& code)
{
    if (code.isEmpty())
        return;
    const int index = combo->findData(code);
    if (index > 0)
        combo->setCurrentIndex(index);
}

// Searches the table at each call, so the answer holds after rows were added or removed. The
// widget must be the one set on the cell, as one nested inside it gives -1, and must not be null,
// since cells without a widget would match.
int row_of_cell_widget(const QTableWidget* table, const QWidget* cell_widget)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->cellWidget(row, column) == cell_widget)
                return row;
        }
    }
    return -1;
}
