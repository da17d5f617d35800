#pragma once

#include "core/statement.h"
#include "services/trade_ledgers/trade_ledger.h"
#include "storage/sqlite_connection.h"
#include "widgets/statement_dialog.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class BasePage;

// What the customer and the supplier statement differ in besides their ledger's nouns.
struct PartyStatementLook {
    const trade::TradeLedger& ledger;
    StatementCells cells = StatementCells::DebitElseCredit;
};

const PartyStatementLook& sales_party_statement();
const PartyStatementLook& purchase_party_statement();

// The statement of one customer or supplier ("{Party} Statement - {name}"): the modal dialog of
// a party row's "Statement", its refill, search and CSV and PDF exports. It works on the state
// its page keeps (the open dialog, the rows as last filled, whether a fill ran, the sign the
// figures are written with), so the rows stay on the page for the e-mail after it closes. Made
// anew for each use; it holds nothing of its own.
class PartyStatement {
public:
    struct State {
        StatementDialog*& dialog;
        QVector<statement::StatementRow>& rows;
        bool& filled;
        QString& sign;
    };
    // The ledger's own parts: its documents for the dates, the sign its figures take, its e-mail.
    struct Hooks {
        std::function<QVector<statement::StatementEntry>(const std::optional<QString>& from,
                                                         const std::optional<QString>& to)>
            fetch;
        std::function<QString()> sign;
        std::function<void()> email;
    };

    PartyStatement(const PartyStatementLook& look, BasePage& page, State state)
        : look(look), page(page), state(state)
    {
    }

    // Runs the dialog for `party` with the dates typed in first; returns when it closes.
    void show(const Record& party, const QString& from_prefill, const QString& to_prefill, const Hooks& hooks) const;
    // Fills the open dialog's table and total, and the rows.
    void fill(const QVector<statement::StatementEntry>& entries) const;
    void filter() const;
    void export_csv(const Record& party) const;
    void export_pdf(const Record& party) const;
    // The PDF of the rows the search leaves visible.
    void build_pdf(const Record& party, const QString& path) const;

private:
    const PartyStatementLook& look;
    BasePage& page;
    State state;
};
