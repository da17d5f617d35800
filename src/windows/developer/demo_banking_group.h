#pragma once

#include <QGroupBox>

class DemoGeneration;
class QComboBox;
class QListWidget;

namespace testing_support {
class DemoDataTabDriver;
}

// The "Banking" group of the "Demo Data" tab: bank accounts, bank lines on chosen codes, and the
// clean-up of the journals older bank lines left behind.
class DemoBankingGroup : public QGroupBox {
    Q_OBJECT
public:
    // `default_currency`: the page's fallback home currency, chosen first among the currencies.
    DemoBankingGroup(DemoGeneration& generation, const QString& default_currency);

    void _load_currencies();
    void _load_bank_accounts();
    void _load_nominal_codes();
    void _select_all_coa(bool select);
    void generate_bank_accounts();
    void generate_bank_transactions();
    void _recalculate_all_bank_balances();
    void cleanup_system_journal_entries();

private:
    friend class testing_support::DemoDataTabDriver;

    QGroupBox* _build_accounts_group();
    QGroupBox* _build_transactions_group();

    DemoGeneration& generation;
    const QString default_currency;
    QComboBox* bank_currency_combo = nullptr;
    QComboBox* bank_account_combo = nullptr;
    QListWidget* nominal_code_list = nullptr;
    QComboBox* trans_type_combo = nullptr;
};
