/*
 * Works out how wide a line edit must be to show a given text uncut, and makes a field ask a
 * layout for that width for its placeholder. The sum is made in the free function, which takes a
 * plain QLineEdit too; the class's members pass it the field and a text. Both size hints end in
 * that sum.
 */
#include "widgets/fitted_line_edit.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

// QLineEdit keeps this many pixels free either side of its text, inside the style's frame.
constexpr int kTextMargin = 2;

}  // namespace

FittedLineEdit::FittedLineEdit(QWidget* parent) : QLineEdit(parent) {}

int FittedLineEdit::placeholder_width() const { return width_for(placeholderText()); }

int FittedLineEdit::width_for(const QString& text) const { return line_edit_width_for(this, text); }

int line_edit_width_for(const QLineEdit* edit, const QString& text)
{
    // What the style's frame takes from the width, measured on a wide field.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    // The 1000 pixels are only a ruler: a contents rectangle of 994 would mean the frame takes 6.
    // The height is asked of QLineEdit by name, since the virtual call would come back here
    // through FittedLineEdit::sizeHint() and never end.
    option.rect = QRect(0, 0, 1000, edit->QLineEdit::sizeHint().height());
    const int frame =
        option.rect.width() - edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width();
    const QMargins margins = edit->textMargins();
    // Rounded up, so a fraction of a pixel cannot cut the last letter.
    const int advance = static_cast<int>(std::ceil(QFontMetricsF(edit->font()).horizontalAdvance(text)));
    return advance + 2 * kTextMargin + margins.left() + margins.right() + frame;
}

QSize FittedLineEdit::sizeHint() const
{
    // Applies the style sheet's font first; otherwise the text could be measured in another one.
    ensurePolished();
    const QSize hint = QLineEdit::sizeHint();
    return QSize(std::max(hint.width(), placeholder_width()), hint.height());
}

QSize FittedLineEdit::minimumSizeHint() const
{
    const QSize minimum = QLineEdit::minimumSizeHint();
    return QSize(std::max(minimum.width(), sizeHint().width()), minimum.height());
}
