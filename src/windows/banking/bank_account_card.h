#pragma once

#include "services/banking/bank_cards.h"

#include <QFrame>

#include <functional>

// A bank account's card: a frame that selects its account when pressed with the left button.
class ClickableCard : public QFrame {
    Q_OBJECT
public:
    enum class Look { Plain, Selected, Dimmed };

    ClickableCard(qint64 account_id, std::function<void(qint64)> on_select, QWidget* parent = nullptr);
    qint64 account_id() const { return account_id_; }
    void set_look(Look look);
    Look look() const { return look_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    qint64 account_id_;
    std::function<void(qint64)> on_select_;
    Look look_ = Look::Plain;
};

// The card of one account: name, number and bank; the balance (green from 0, red below); the
// chart code; "Edit" and "Delete" (when `with_delete`).
ClickableCard* build_account_card(const BankAccountCard& account, bool with_delete,
                                  std::function<void(qint64)> on_select, std::function<void()> on_edit,
                                  std::function<void()> on_delete, QWidget* parent = nullptr);

// The card grid at a page width: 1 column below 500 px, 2 below 800, 3 below 1100, else 4;
// spacing 8 px below 600 px, else 15.
struct CardGridShape {
    int columns = 1;
    int spacing = 8;
};
CardGridShape bank_card_grid_shape(int width);
