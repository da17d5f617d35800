#pragma once

#include "services/banking/bank_cards.h"

#include <QVector>
#include <QWidget>

#include <optional>

class ClickableCard;
class QGridLayout;
class QLabel;
class QPushButton;

namespace testing_support {
class BankingPageDriver;
}

// The top of the banking page: its title and latest year end, the account count, the total of
// cash and bank, "Add Bank Account", the guide, and a card per bank account. It knows no
// database; the page hands it what it loaded and acts on what the cards ask for.
class BankAccountCards : public QWidget {
    Q_OBJECT
public:
    explicit BankAccountCards(QWidget* parent = nullptr);

    // Replaces the cards (in the summary's order) and the count and total; `with_delete` gives
    // each card its "Delete".
    void show_accounts(const BankCardsSummary& summary, bool with_delete);
    ClickableCard* create_card(const BankAccountCard& account, bool with_delete);
    // Lays the cards out for a page `page_width` wide.
    void reorganize(int page_width);
    // Selected, dimmed or (with no account) plain cards; whether a card shows the account.
    bool highlight(std::optional<qint64> account_id);
    // Whether a card shows the account.
    bool holds(qint64 account_id) const;
    // The stored date of the latest year-end routine as shown, "Not set" for none.
    void show_year_end(const QString& shown);

signals:
    void add_requested();
    void account_selected(qint64 account_id);
    void edit_requested(const BankAccountCard& account);
    void delete_requested(qint64 account_id);

private:
    friend class testing_support::BankingPageDriver;

    // The cards in display (name) order, and the records they show.
    QVector<ClickableCard*> account_cards;
    QVector<BankAccountCard> account_records;

    QLabel* year_end_label = nullptr;
    QLabel* account_count_label = nullptr;
    QLabel* total_label = nullptr;
    QPushButton* add_account_btn = nullptr;
    QWidget* cards_container = nullptr;
    QGridLayout* cards_grid = nullptr;

    QLayout* _build_header();
    void _remove_cards();
};
