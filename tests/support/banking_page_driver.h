#pragma once

#include "core/latest_job_runner.h"
#include "support/reading_answers.h"
#include "windows/banking/bank_account_card.h"
#include "windows/banking/bank_account_cards.h"
#include "windows/banking/bank_register_view.h"
#include "windows/banking/bank_selection_bar.h"
#include "windows/banking/banking_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace testing_support {

// The banking page's widgets and register state for a test, which the page, its cards, its
// register view and its selection bar keep private.
class BankingPageDriver {
public:
    explicit BankingPageDriver(BankingPage& page) : page_(page) {}

    QSet<qint64>& selected_transactions() const { return page_.register_view->ticked_; }
    const QVector<ClickableCard*>& account_cards() const { return page_.account_cards_->account_cards; }
    const QVector<BankAccountCard>& account_records() const { return page_.account_cards_->account_records; }
    // A card's balance line, found by its name: the card keeps no field for it.
    static QLabel* balance_label(const ClickableCard* card)
    {
        return card->findChild<QLabel*>(QStringLiteral("balance_label"));
    }
    // The balance line's text as one line; a narrow card shows it on two.
    static QString balance_text(const ClickableCard* card)
    {
        return balance_label(card)->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    QLabel* year_end_label() const { return page_.account_cards_->year_end_label; }
    QLabel* account_count_label() const { return page_.account_cards_->account_count_label; }
    QLabel* total_label() const { return page_.account_cards_->total_label; }
    QPushButton* add_account_btn() const { return page_.account_cards_->add_account_btn; }
    QWidget* cards_container() const { return page_.account_cards_->cards_container; }
    QGridLayout* cards_grid() const { return page_.account_cards_->cards_grid; }
    QWidget* transaction_section() const { return page_.transaction_section; }
    QLabel* transactions_title() const { return page_.transactions_title; }
    QLineEdit* date_from() const { return page_.date_from; }
    QLineEdit* date_to() const { return page_.date_to; }
    QPushButton* clear_filters_btn() const { return page_.clear_filters_btn; }
    QLabel* register_reading_label() const { return page_.register_reading_label; }
    QPushButton* add_transaction_btn() const { return page_.add_transaction_btn; }
    QPushButton* transfer_btn() const { return page_.transfer_btn; }
    QLineEdit* search_input() const { return page_.search_input; }
    QPushButton* clear_search_btn() const { return page_.clear_search_btn; }
    QPushButton* import_csv_btn() const { return page_.import_csv_btn; }
    QPushButton* sample_csv_btn() const { return page_.sample_csv_btn; }
    QPushButton* export_csv_btn() const { return page_.export_csv_btn; }
    QPushButton* export_pdf_btn() const { return page_.export_pdf_btn; }
    QLabel* bulk_action_label() const { return page_.selection_bar_->bulk_action_label; }
    QComboBox* bulk_action_combo() const { return page_.selection_bar_->bulk_action_combo; }
    QLabel* selection_total_label() const { return page_.selection_bar_->selection_total_label; }
    QTableView* transactions_table() const { return page_.register_view->table_; }
    BankRegisterModel* register_model() const { return page_.register_view->model_; }
    QCheckBox* select_all_checkbox() const { return page_.register_view->select_all_checkbox_; }
    // The register's readings handed to its thread, answered and shown, as the event loop would,
    // an answer whose account moved read again without its wait.
    void finish_register_reads() const
    {
        BankRegisterModel* model = page_.register_view->model_;
        for (int reading = 0; reading < 100; ++reading) {
            finish_readings(model->reader());
            if (!model->reread_timer()->isActive())
                return;
            end_register_wait();
        }
    }
    // Ends the wait before an answer is read again, as its time-out would.
    void end_register_wait() const
    {
        QTimer* wait = page_.register_view->model_->reread_timer();
        wait->stop();
        QMetaObject::invokeMethod(wait, "timeout", Qt::DirectConnection);
    }

private:
    BankingPage& page_;
};

}  // namespace testing_support
