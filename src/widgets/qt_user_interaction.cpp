/*
 * Asks and tells the user things through modal dialogs, each call returning when its dialog
 * closes, apart from the progress dialog, which lives as long as the object handed back. Messages
 * and questions are first measured by _fits_message_box: a text that fits goes to a QMessageBox, a
 * longer one to _show_text_box, which scrolls it and reports the pressed button by index. Both
 * ways give the same answer for the same press, and closing a question counts as No, closing a
 * choice as its escape button. A parent that is no widget leaves the dialog without an owner.
 */
#include "widgets/qt_user_interaction.h"

#include "widgets/screen_fit.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextDocument>
#include <QInputDialog>
#include <QLineEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace {

// A page passes itself; anything that is not a widget gets a top-level dialog.
QWidget* _as_widget(QObject* parent) { return qobject_cast<QWidget*>(parent); }

// A report leaves the switch and gets NoIcon, which _show_text_box takes as "add no icon label".
QMessageBox::Icon _icon_for(UserInteraction::MessageKind kind)
{
    switch (kind) {
    case UserInteraction::MessageKind::Information:
        return QMessageBox::Information;
    case UserInteraction::MessageKind::Warning:
        return QMessageBox::Warning;
    case UserInteraction::MessageKind::Critical:
        return QMessageBox::Critical;
    case UserInteraction::MessageKind::Report:
        break;
    }
    return QMessageBox::NoIcon;
}

// Progress shown in a dialog held by value, so destroying this object also takes the dialog off
// the screen.
class DialogProgress final : public UserInteraction::Progress {
public:
    // Minimum and maximum both 0 make a busy bar without a percentage, until advance() brings the
    // first real total.
    DialogProgress(QWidget* parent, const QString& title, const QString& label)
        : dialog_(label, QStringLiteral("Cancel"), 0, 0, parent)
    {
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(500);
        // Without these two, reaching the maximum would reset and hide the dialog, although the
        // task may still go on, perhaps with a larger total.
        dialog_.setAutoReset(false);
        dialog_.setAutoClose(false);
    }
    // Returns false once Cancel was pressed; the caller has to stop the task itself. Since
    // setValue runs pending events, other slots of the program can run inside this call. A `done`
    // beyond the total is capped: 5 of 3 shows as 3.
    bool advance(int done, int total) override
    {
        if (dialog_.maximum() != total)
            dialog_.setMaximum(total);
        // A modal progress dialog handles the pending events here, the Cancel button's among them.
        dialog_.setValue(qMin(done, total));
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

// A box whose text scrolls: the message's text in a read-only box, the icon beside it (none for
// a report), the informative text and the buttons below it, always in sight.
struct TextBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ChoiceMessage message;
    // Per button of the message, the toolkit's own button (OK, Yes, No) in place of its text;
    // none, or NoButton, for the message's text.
    QVector<QDialogButtonBox::StandardButton> standard;
    // The size asked for; empty for the text's own size. Either is kept within the screen.
    QSize size;
};

// A message box wraps its text at about 500 pixels, less its icon and margins.
constexpr int kMessageTextWidth = 400;
// A message box's title bar, margins and button row beside its text.
constexpr int kMessageBoxChrome = 160;
// A scrolling box's text is as wide as its longest line, within these bounds, and wraps beyond.
constexpr int kTextBoxNarrowest = 400;
constexpr int kTextBoxWidest = 800;

// Whether a message box would show the text within the screen: it grows with its text and
// never scrolls.
bool _fits_message_box(const QString& text, const QString& informative_text, const QWidget* parent)
{
    // The font that message boxes use, which a platform may set apart from the application's
    // general font.
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    const auto height = [&](const QString& shown) {
        // The rectangle is about a million pixels high, so only the width limits the text and the
        // height that comes back is that of the wrapped lines. An absent text takes no room.
        return shown.isEmpty() ? 0
                               : metrics.boundingRect(QRect(0, 0, kMessageTextWidth, 1 << 20),
                                                      Qt::TextWordWrap | Qt::TextExpandTabs, shown)
                                     .height();
    };
    const QRect area = available_screen_area(parent ? parent->window() : nullptr);
    // On a screen area 1040 pixels high, the two texts together may take up to 880 pixels; one
    // more and the scrolling box is used.
    return height(text) + height(informative_text) + kMessageBoxChrome <= area.height();
}

// The box at the text's size, as far as the screen allows: its longest line, as many lines as the
// screen's height holds, the rest scrolling.
QSize _text_box_size(QDialog& dialog, QPlainTextEdit& shown, const QString& text, const QRect& area)
{
    // Room for the window's frame, which it gets once shown.
    const QSize room = area.size() * 9 / 10;
    // What the dialog needs besides the text: icon, informative text, buttons and layout margins.
    // It is right only when the layout is already filled, so call this function last.
    const QSize around = dialog.sizeHint() - shown.sizeHint();
    // The frame and the document's margin on both sides, plus a scroll bar's width, so that a bar
    // appearing does not make the longest line wrap.
    const int margins = 2 * (shown.frameWidth() + qCeil(shown.document()->documentMargin())) +
                        shown.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &shown);
    const QFontMetrics metrics(shown.font());
    int longest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // The inner max keeps the upper bound at 400 or more, as std::clamp needs a low bound no
    // greater than the high one. With 430 pixels left for text, a longest line of 300 gives 400
    // and one of 900 gives 430; on a wide screen the 900 would give 800.
    const int width =
        std::clamp(longest, kTextBoxNarrowest,
                   std::max(kTextBoxNarrowest, std::min(kTextBoxWidest, room.width() - around.width() - margins)));
    const int height = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::TextExpandTabs, text)
                           .height();
    // Cuts the size to the room: a long text then scrolls, and a screen too narrow for 400 pixels
    // still holds the dialog.
    return (QSize(width + margins, height + margins) + around).boundedTo(room);
}

// The index of the button pressed, or the escape button's when the box is closed or Escape is
// pressed.
int _show_text_box(QObject* parent, const TextBox& spec)
{
    const ChoiceMessage& message = spec.message;
    QWidget* owner = _as_widget(parent);
    // On the stack, and the owner of the widgets made below, which go with it when the function
    // returns.
    QDialog dialog(owner);
    dialog.setWindowTitle(message.title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    if (spec.icon != QMessageBox::NoIcon) {
        auto* icon = new QLabel(&dialog);
        icon->setPixmap(QMessageBox::standardIcon(spec.icon));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    auto* shown = new QPlainTextEdit(&dialog);
    shown->setReadOnly(true);
    shown->setPlainText(message.text);
    row->addWidget(shown, 1);
    layout->addLayout(row, 1);
    if (!message.informative_text.isEmpty()) {
        auto* informative = new QLabel(message.informative_text, &dialog);
        // A QLabel left to itself guesses whether its text is rich text and would then interpret
        // markup in the message.
        informative->setTextFormat(Qt::PlainText);
        informative->setWordWrap(true);
        layout->addWidget(informative);
    }
    auto* button_box = new QDialogButtonBox(&dialog);
    // Holds the escape button until a click handler writes its own index here.
    int pressed = message.escape_button;
    for (int index = 0; index < message.buttons.size(); ++index) {
        // value() gives NoButton past the list's end, so an empty `standard` labels each button
        // with the message's text.
        const QDialogButtonBox::StandardButton standard = spec.standard.value(index, QDialogButtonBox::NoButton);
        QPushButton* button = standard != QDialogButtonBox::NoButton
                                  ? button_box->addButton(standard)
                                  : button_box->addButton(message.buttons.at(index).text, QDialogButtonBox::ActionRole);
        button->setToolTip(message.buttons.at(index).tooltip);
        // Each button accepts the dialog, "No" included: Accepted means only that a button was
        // pressed, and `pressed` tells which. `index` is captured by value because the loop goes
        // on changing it, `pressed` by reference because it is read after exec().
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &pressed, index] {
            pressed = index;
            dialog.accept();
        });
        // The focus as well, so the keyboard starts on this button and not in the text box. An
        // index outside the list matches no button.
        if (index == message.default_button) {
            button->setDefault(true);
            button->setFocus();
        }
    }
    layout->addWidget(button_box);
    const QRect area = available_screen_area(owner ? owner->window() : nullptr);
    // A size asked for is limited by the whole screen area, a measured one by nine tenths of it.
    dialog.resize(spec.size.isEmpty() ? _text_box_size(dialog, *shown, message.text, area)
                                      : spec.size.boundedTo(area.size()));
    // Escape and the window's close button reject the dialog.
    if (dialog.exec() != QDialog::Accepted)
        return message.escape_button;
    return pressed;
}

// The common part of both question methods, which differ only in the icon.
UserInteraction::Answer _ask_yes_no(QMessageBox::Icon icon, QObject* parent, const QString& title,
                                     const QString& text, UserInteraction::Answer default_answer)
{
    using Answer = UserInteraction::Answer;
    if (!_fits_message_box(text, QString(), _as_widget(parent))) {
        // The indexes below follow this order: 0 is Yes, 1 is No.
        TextBox box{icon, {}, {QDialogButtonBox::Yes, QDialogButtonBox::No}, QSize()};
        box.message.title = title;
        box.message.text = text;
        // Two entries are needed because _show_text_box makes one button per entry; their texts
        // stay unused, as both have a standard button.
        box.message.buttons.resize(2);
        box.message.default_button = default_answer == Answer::Yes ? 0 : 1;
        // Closing the box answers No, even when Yes is the default button.
        box.message.escape_button = 1;
        return _show_text_box(parent, box) == 0 ? Answer::Yes : Answer::No;
    }
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, _as_widget(parent));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_answer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Anything but a press of Yes counts as No, as in the scrolling box.
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

}  // namespace

// Returns an empty string when the user cancels, as do the methods for one file to open and for a
// folder.
QString QtUserInteraction::ask_save_path(QObject* parent, const QString& title,
                                         const QString& start_path, const QString& filter)
{
    return QFileDialog::getSaveFileName(_as_widget(parent), title, start_path, filter);
}

QString QtUserInteraction::ask_open_path(QObject* parent, const QString& title,
                                         const QString& start_path, const QString& filter)
{
    return QFileDialog::getOpenFileName(_as_widget(parent), title, start_path, filter);
}

// Cancelling gives an empty list.
QStringList QtUserInteraction::ask_open_paths(QObject* parent, const QString& title, const QString& start_path,
                                              const QString& filter)
{
    return QFileDialog::getOpenFileNames(_as_widget(parent), title, start_path, filter);
}

QString QtUserInteraction::ask_folder_path(QObject* parent, const QString& title, const QString& start_path)
{
    return QFileDialog::getExistingDirectory(_as_widget(parent), title, start_path);
}

// A report takes the scrolling box however short it is; another kind takes it only when its text
// is too tall for a message box.
void QtUserInteraction::show_message(QObject* parent, MessageKind kind, const QString& title,
                                     const QString& text)
{
    if (kind == MessageKind::Report || !_fits_message_box(text, QString(), _as_widget(parent))) {
        TextBox box{_icon_for(kind), {}, {QDialogButtonBox::Ok}, QSize()};
        box.message.title = title;
        box.message.text = text;
        // One entry without a text of its own makes the single OK button.
        box.message.buttons.resize(1);
        if (kind == MessageKind::Report)
            box.size = QSize(600, 400);
        _show_text_box(parent, box);
        return;
    }
    QMessageBox box(_icon_for(kind), title, text, QMessageBox::Ok, _as_widget(parent));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

UserInteraction::Answer QtUserInteraction::ask_question(QObject* parent, const QString& title,
                                                        const QString& text, Answer default_answer)
{
    return _ask_yes_no(QMessageBox::Question, parent, title, text, default_answer);
}

UserInteraction::Answer QtUserInteraction::ask_warning_question(QObject* parent, const QString& title,
                                                                const QString& text, Answer default_answer)
{
    return _ask_yes_no(QMessageBox::Warning, parent, title, text, default_answer);
}

// Returns an index into message.buttons from either kind of box, or message.escape_button when no
// button was pressed.
int QtUserInteraction::ask_choice(QObject* parent, const ChoiceMessage& message)
{
    if (!_fits_message_box(message.text, message.informative_text, _as_widget(parent))) {
        // The empty list of standard buttons makes the box use the choices' own texts.
        return _show_text_box(parent, {_icon_for(message.kind), message, {}, QSize()});
    }
    QMessageBox box(_icon_for(message.kind), message.title, message.text, QMessageBox::NoButton, _as_widget(parent));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(message.informative_text);
    // The box's own text format does not reach the informative label. QMessageBox creates that
    // label in setInformativeText, so it can be found only after that call, and there is none when
    // the text is empty.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QVector<QPushButton*> buttons;
    for (const ChoiceButton& choice : message.buttons) {
        QPushButton* button = box.addButton(choice.text, QMessageBox::ActionRole);
        button->setToolTip(choice.tooltip);
        buttons.append(button);
    }
    // An index outside the list, such as -1, leaves the choice of the default button to
    // QMessageBox.
    if (message.default_button >= 0 && message.default_button < buttons.size())
        box.setDefaultButton(buttons.at(message.default_button));
    if (message.escape_button >= 0 && message.escape_button < buttons.size())
        box.setEscapeButton(buttons.at(message.escape_button));
    box.exec();
    // The position in `buttons` equals that in message.buttons, as both were filled in one loop.
    // With no clicked button the cast gives null, indexOf gives -1 and the escape button is
    // returned.
    const int pressed = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return pressed >= 0 ? pressed : message.escape_button;
}

std::optional<QString> QtUserInteraction::ask_text(QObject* parent, const QString& title, const QString& label,
                                                  const QString& initial)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(_as_widget(parent), title, label, QLineEdit::Normal, initial, &accepted);
    // Tells a cancelled dialog from an empty text that was accepted, which comes back as an empty
    // string.
    if (!accepted)
        return std::nullopt;
    return text;
}

QString QtUserInteraction::ask_color(QObject* parent, const QString& title, const QString& initial)
{
    const QColor colour = QColorDialog::getColor(QColor(initial), _as_widget(parent), title);
    // A cancelled dialog gives an invalid colour, returned as an empty string; otherwise the form
    // is "#rrggbb", without alpha.
    return colour.isValid() ? colour.name(QColor::HexRgb).toLower() : QString();
}

// The caller owns the result and ends the display by destroying it.
std::unique_ptr<UserInteraction::Progress> QtUserInteraction::start_progress(QObject* parent, const QString& title,
                                                                             const QString& label)
{
    return std::make_unique<DialogProgress>(_as_widget(parent), title, label);
}
