#pragma once

#include "services/trade_ledgers/party_register.h"
#include "storage/sqlite_connection.h"

#include <QWidget>

#include <optional>

class BasePage;
class DatabaseService;
class PartyListModel;
class QLineEdit;
class QTableView;

// What the customers and the suppliers tab differ in besides their register.
struct PartyTabLook {
    const trade::PartyRegister& reg;
    // The ledger's named load and deletion check (the supplier's keep the reserved supplier first
    // in the demo and locked).
    trade::PartyList (*load)(DatabaseService& db) = nullptr;
    QString (*deletion_refusal)(DatabaseService& db, qint64 party_id) = nullptr;
    // The reserved party whose Edit and Delete stay locked until allowed; none for customers.
    bool (*is_reserved)(const QString& code) = nullptr;
    bool (*reserved_edit_allowed)(DatabaseService& db) = nullptr;
    QString reserved_locked_text;
    // The customers' table scrolls by pixel and their row buttons have dark text; the suppliers'
    // table stretches its last column and their coloured buttons have white text.
    bool compact_actions = false;
    QString payment_colour;
};

const PartyTabLook& sales_party_tab();
const PartyTabLook& purchase_party_tab();

namespace testing_support {
class PartyTabDriver;
}

// A ledger page's party tab ("Customers", "Suppliers"): the register with its search, and adding,
// editing and deleting a party. A row's "Statement" and "Payment" go to the page, which owns the
// statement and the receipts or payments.
class PartyTab : public QWidget {
    Q_OBJECT
public:
    PartyTab(BasePage& page, const PartyTabLook& look);

    void load();
    void filter();
    // Add (no record) or edit (a party record).
    void show_party_dialog(const std::optional<Record>& party = std::nullopt);
    // Edit, unless the party is reserved and locked.
    void edit_party(const Record& party);
    void delete_party(qint64 party_id);

signals:
    void statement_requested(const Record& party);
    void payment_requested(const Record& party);
    // After each fill: whether any party shows (the page's exports need one).
    void rows_shown(bool any);

private:
    friend class testing_support::PartyTabDriver;

    trade::PartyList all_parties;
    QTableView* table = nullptr;
    PartyListModel* model = nullptr;
    QLineEdit* search_input = nullptr;

    // A row's button, clicked: acts on the party's row as stored now.
    void _act(qint64 party_id, int button);

    BasePage& page;
    const PartyTabLook& look;
};
