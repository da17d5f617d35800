/*
 * Builds one clickable card per bank account and chooses the grid shape for a page width.
 * build_account_card assembles the labels and buttons inside a ClickableCard, which reports a left
 * press through the callback it was given. The card holds no account data beyond the id, and the
 * buttons carry their own callbacks, so the caller decides what selecting, editing and deleting
 * mean. The look is set from outside as well: a press does not change it.
 */
#include "windows/banking/bank_account_card.h"

#include "windows/banking/bank_labels.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The selectors name the class, so the border and background apply to the card and do not spread
// to its child labels. Renaming the class means changing these strings too.
const QString kPlainStyle = QStringLiteral(
    "ClickableCard { background-color: white; border: 1px solid #e1e8ed; border-radius: 8px; }"
    "ClickableCard:hover { background-color: #f8fbff; border: 2px solid #3498db; }");
const QString kSelectedStyle =
    QStringLiteral("ClickableCard { background-color: #e3f2fd; border: 3px solid #1976d2; border-radius: 8px; }");

// The balance line whole: on one line while the card is wide enough, else broken at its last
// space, before the amount. A label's own word wrap may break after the amount's minus sign,
// which then reads as a credit on the next line.
class BalanceLine : public QLabel {
public:
    BalanceLine(const QString& line, QWidget* parent) : QLabel(parent), line_(line)
    {
        // In plain text the newline that _fit inserts stays a line break; rich text would fold it
        // into a space.
        setTextFormat(Qt::PlainText);
        _fit();
    }

    // As narrow as its widest part: the card is never held wider than its column.
    QSize minimumSizeHint() const override
    {
        // The width is measured from the broken form even while the line is shown whole. With
        // parts 60 and 90 px wide and no margins the result is 90, so a layout may shrink the
        // label far enough to make it break.
        const QFontMetrics metrics(font());
        int widest = 0;
        for (const QString& part : _parts())
            widest = std::max(widest, metrics.horizontalAdvance(part));
        const QMargins margins = contentsMargins();
        return QSize(widest + margins.left() + margins.right() + 2 * margin(), QLabel::minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        _fit();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // A new font or style changes the width of the text without any resize, so the fit has to
        // be worked out again.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            _fit();
    }

private:
    QStringList _parts() const
    {
        // The space at the cut is dropped, so "a b c" gives "a b" and "c". A line without a space
        // stays a single part and is never broken.
        const int cut = line_.lastIndexOf(QLatin1Char(' '));
        return cut < 0 ? QStringList{line_} : QStringList{line_.left(cut), line_.mid(cut + 1)};
    }
    void _fit()
    {
        // With 120 px of room and no margin, a 120 px line stays whole and a 121 px line is
        // broken.
        const bool fits = QFontMetrics(font()).horizontalAdvance(line_) <= contentsRect().width() - 2 * margin();
        const QString shown = fits ? line_ : _parts().join(QLatin1Char('\n'));
        // Setting text can make the layout resize the label, which calls _fit again. Skipping
        // unchanged text keeps that from going round in circles.
        if (shown != text())
            setText(shown);
    }

    QString line_;
};

QPushButton* card_button(const QString& text, const QString& colour, const QString& hover_colour,
                         std::function<void()> on_click, QWidget* card)
{
    auto* button = new QPushButton(text, card);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: ") + colour +
                          QStringLiteral("; color: white; border: none; border-radius: 4px; padding: 4px 12px; }"
                                         "QPushButton:hover { background-color: ") +
                          hover_colour + QStringLiteral("; }"));
    // With the card as context, the connection ends when the card is destroyed. The callback must
    // not be empty, as calling an empty std::function throws.
    QObject::connect(button, &QPushButton::clicked, card, [on_click = std::move(on_click)] { on_click(); });
    return button;
}

}  // namespace

ClickableCard::ClickableCard(qint64 account_id, std::function<void(qint64)> on_select, QWidget* parent)
    : QFrame(parent), account_id_(account_id), on_select_(std::move(on_select))
{
    setCursor(Qt::PointingHandCursor);
    setProperty("account_id", account_id);
    set_look(Look::Plain);
}

// Dimmed uses the plain style sheet plus an opacity effect that also covers the labels and
// buttons. The card owns its effect: setting another one, or null, deletes the one before, so each
// dimming creates a new object.
void ClickableCard::set_look(Look look)
{
    look_ = look;
    setStyleSheet(look == Look::Selected ? kSelectedStyle : kPlainStyle);
    if (look == Look::Dimmed) {
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.6);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

void ClickableCard::mousePressEvent(QMouseEvent* event)
{
    // The callback may lead to this card being replaced. The card must still exist for the base
    // call below, so code reacting to a selection may only delete it later. Presses on the buttons
    // are taken by the buttons and do not select.
    if (event->button() == Qt::LeftButton && on_select_)
        on_select_(account_id_);
    QFrame::mousePressEvent(event);
}

// The returned card belongs to its parent, or to the caller when that is null. on_delete is used
// only when with_delete is set and may otherwise be empty.
ClickableCard* build_account_card(const BankAccountCard& account, bool with_delete,
                                  std::function<void(qint64)> on_select, std::function<void()> on_edit,
                                  std::function<void()> on_delete, QWidget* parent)
{
    auto* card = new ClickableCard(account.id, std::move(on_select), parent);
    card->setFrameShape(QFrame::StyledPanel);
    // The fixed vertical policy keeps a card from stretching into spare height.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    card->setMinimumSize(180, 140);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(8);

    QLabel* title = bank_plain_label(card_title_text(account), card,
                                     QStringLiteral("font-size: 14px; font-weight: 600; color: #2c3e50; border: none; "
                                                    "background: transparent;"));
    title->setWordWrap(true);
    layout->addWidget(title);

    const QString colour = account.balance < 0 ? QStringLiteral("#e74c3c") : QStringLiteral("#27ae60");
    // Cards three or four to a row are narrower than a seven-digit balance line.
    auto* balance = new BalanceLine(card_balance_text(account), card);
    balance->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: ") + colour +
                           QStringLiteral("; border: none; background: transparent;"));
    balance->setObjectName(QStringLiteral("balance_label"));
    layout->addWidget(balance);

    QLabel* coa =
        bank_plain_label(card_coa_text(account), card,
                         QStringLiteral("font-size: 10px; color: #7f8c8d; border: none; background: transparent;"));
    coa->setObjectName(QStringLiteral("coa_label"));
    layout->addWidget(coa);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(card_button(QStringLiteral("Edit"), QStringLiteral("#95a5a6"), QStringLiteral("#7f8c8d"),
                                   std::move(on_edit), card));
    if (with_delete)
        buttons->addWidget(card_button(QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QStringLiteral("#c0392b"),
                                       std::move(on_delete), card));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return card;
}

CardGridShape bank_card_grid_shape(int width)
{
    CardGridShape shape;
    // The two limits are independent: 550 px gives two columns with 8 px spacing, while 799 px
    // gives two columns with 15 px.
    shape.columns = width < 500 ? 1 : width < 800 ? 2 : width < 1100 ? 3 : 4;
    shape.spacing = width < 600 ? 8 : 15;
    return shape;
}
