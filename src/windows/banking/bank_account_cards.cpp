/*
 * Shows the banking header and a grid of account cards, and turns presses on them into signals.
 * Loading takes two steps: show_accounts replaces the cards and the totals, then reorganize places
 * the new cards in the grid and makes them visible. New cards start plain, so a selection has to
 * be applied again with highlight after each reload. account_cards and account_records are filled
 * together and describe the same accounts in the same order.
 */
#include "windows/banking/bank_account_cards.h"

#include "storage/money.h"
#include "widgets/flow_layout.h"
#include "windows/banking/bank_account_card.h"
#include "windows/banking/bank_labels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

BankAccountCards::BankAccountCards(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(_build_header());

    QLabel* guide = bank_plain_label(
        QStringLiteral("Quick Guide: Add or select a bank account, then click on the bank card to view more menu "
                       "options including recording transactions, viewing transaction history, and managing account "
                       "details."),
        this,
        QStringLiteral("background-color: #e8f4fd; color: #1565c0; border: 1px solid #bbdefb; "
                       "border-radius: 4px; padding: 8px;"));
    guide->setWordWrap(true);
    layout->addWidget(guide);

    // The cards are children of this container, so the grid can be rearranged without touching the
    // header or the guide.
    cards_container = new QWidget(this);
    cards_grid = new QGridLayout(cards_container);
    cards_grid->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cards_container);
    // Room to spare goes below the cards. An aligned grid would keep the height its cards want at
    // their widest, cutting a title that wraps in a narrow window.
    layout->addStretch(1);
}

// Called once from the constructor, which adds the returned layout to its own. The widgets get
// this object as parent at once, while the layout has no owner until it is added.
QLayout* BankAccountCards::_build_header()
{
    auto* header = new QHBoxLayout();
    auto* title_column = new QVBoxLayout();
    title_column->addWidget(bank_plain_label(QStringLiteral("Banking"), this,
                                             QStringLiteral("font-size: 24px; font-weight: bold; color: #2c3e50;")));
    year_end_label = bank_plain_label(QString(), this, QStringLiteral("color: #7f8c8d;"));
    title_column->addWidget(year_end_label);
    header->addLayout(title_column);
    // The count, the total and the button take the width left, aligned right, and wrap onto a
    // second row rather than widen the page past a small screen.
    auto* header_flow = new FlowLayout;
    account_count_label =
        bank_plain_label(QStringLiteral("Accounts: 0"), this, QStringLiteral("font-size: 14px; color: #2c3e50;"));
    header_flow->addWidget(account_count_label);
    // A zero in pounds stands here until show_accounts supplies the real total and the home
    // currency's symbol.
    total_label = bank_plain_label(QStringLiteral("Total Cash & Bank: ") + format_money(0, QStringLiteral("£")), this,
                                   QStringLiteral("font-size: 14px; font-weight: bold; color: white; "
                                                  "background-color: #27ae60; border-radius: 12px; padding: 6px 14px;"));
    header_flow->addWidget(total_label);
    add_account_btn = new QPushButton(QStringLiteral("Add Bank Account"), this);
    add_account_btn->setStyleSheet(QStringLiteral("QPushButton { background-color: #3498db; color: white; "
                                                  "border: none; border-radius: 4px; padding: 8px 16px; "
                                                  "font-weight: bold; } QPushButton:hover { background-color: #2980b9; }"));
    connect(add_account_btn, &QPushButton::clicked, this, &BankAccountCards::add_requested);
    header_flow->addWidget(add_account_btn);
    // The stretch factor gives the flow the width the title column leaves, which it needs to
    // decide where to wrap.
    header->addLayout(header_flow, 1);
    return header;
}

void BankAccountCards::show_year_end(const QString& shown)
{
    year_end_label->setText(QStringLiteral("Latest Year-End Routine: ") + shown);
}

void BankAccountCards::show_accounts(const BankCardsSummary& summary, bool with_delete)
{
    // The old cards go first, since the loop below appends to account_cards and would otherwise
    // mix both sets.
    _remove_cards();
    account_records = summary.cards;
    for (const BankAccountCard& account : account_records)
        account_cards.append(create_card(account, with_delete));
    account_count_label->setText(QStringLiteral("Accounts: ") + QString::number(summary.cards.size()));
    total_label->setText(QStringLiteral("Total Cash & Bank: ") +
                         format_money(summary.total, get_currency_symbol(summary.home_currency)));
}

void BankAccountCards::_remove_cards()
{
    for (ClickableCard* card : account_cards) {
        // The card leaves the grid and the screen at once, although the object lives on until
        // control returns to the event loop.
        cards_grid->removeWidget(card);
        card->hide();
        // Later: the press or button that started this reload may still be running in the card.
        card->deleteLater();
    }
    // The list is emptied now, so reorganize and highlight cannot reach a card that is waiting for
    // deletion.
    account_cards.clear();
}

// Only builds the card and wires its callbacks to the signals; listing it is up to show_accounts
// and placing it up to reorganize.
ClickableCard* BankAccountCards::create_card(const BankAccountCard& account, bool with_delete)
{
    const qint64 id = account.id;
    return build_account_card(
        account, with_delete, [this](qint64 account_id) { emit account_selected(account_id); },
        [this, account] { emit edit_requested(account); }, [this, id] { emit delete_requested(id); },
        cards_container);
}

void BankAccountCards::reorganize(int page_width)
{
    if (account_cards.isEmpty())
        return;
    // The stretch loop at the end covers four columns, the most this shape can have. A larger
    // column count would need that bound raised as well.
    const CardGridShape shape = bank_card_grid_shape(page_width);
    // All cards are taken out before any is placed, so no cell from the former arrangement remains
    // occupied.
    for (ClickableCard* card : account_cards)
        cards_grid->removeWidget(card);
    cards_grid->setSpacing(shape.spacing);
    for (int i = 0; i < account_cards.size(); ++i) {
        // Top-aligned; each card fills its column's width.
        cards_grid->addWidget(account_cards[i], i / shape.columns, i % shape.columns, Qt::AlignTop);
        account_cards[i]->show();
    }
    // Equal columns; a column count that shrank leaves no stretch behind.
    for (int column = 0; column < 4; ++column)
        cards_grid->setColumnStretch(column, column < shape.columns ? 1 : 0);
}

// With cards 3, 5 and 7, asking for 5 selects it, dims the other two and returns true. Asking for
// 9 dims all three and returns false. With no account every card turns plain and the result is
// also false, so false alone does not tell the last two cases apart.
bool BankAccountCards::highlight(std::optional<qint64> account_id)
{
    bool matched = false;
    for (ClickableCard* card : account_cards) {
        // The optional is tested before it is read, as reading an empty one is undefined.
        const bool selected = account_id && card->account_id() == *account_id;
        matched = matched || selected;
        card->set_look(!account_id ? ClickableCard::Look::Plain
                                   : selected ? ClickableCard::Look::Selected : ClickableCard::Look::Dimmed);
    }
    return matched;
}

bool BankAccountCards::holds(qint64 account_id) const
{
    // Searches the records and leaves the cards' looks alone, so it can be asked without
    // disturbing the selection. With no accounts the answer is false.
    return std::any_of(account_records.cbegin(), account_records.cend(),
                       [account_id](const BankAccountCard& account) { return account.id == account_id; });
}
