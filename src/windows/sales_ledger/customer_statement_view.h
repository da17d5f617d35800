#pragma once

#include "core/statement.h"
#include "storage/sqlite_connection.h"

#include <QString>
#include <QVector>

#include <optional>

class PartyStatement;
class SalesLedgerContext;
class StatementDialog;

// The customer statement: the modal dialog of a customer row's "Statement", its search, exports
// and e-mail, over the statement both ledgers share (windows/trade_ledgers/party_statement.h),
// with the customer's documents in the home currency. It keeps the open dialog and its rows; the
// rows stay after it closes, for the e-mail.
class CustomerStatementView {
public:
    explicit CustomerStatementView(SalesLedgerContext& context) : context(context) {}

    // `customer` is a customers row; the dates (dd/mm/yyyy) are typed into the range before the
    // first fill.
    void show(const Record& customer, const QString& from_date_prefill, const QString& to_date_prefill);
    QVector<statement::StatementEntry> fetch_transactions(const Record& customer,
                                                          const std::optional<QString>& from_date,
                                                          const std::optional<QString>& to_date);
    // Fills the open statement's table and label, and the rows.
    void fill(const QVector<statement::StatementEntry>& transactions);
    void filter();
    void export_csv(const Record& customer);
    void export_pdf(const Record& customer);
    // The PDF of the rows the search leaves visible; errors reach the caller.
    void build_pdf(const Record& customer, const QString& path);
    void send_email(const Record& customer);

private:
    SalesLedgerContext& context;
    // The open statement (null when none). Figures are in the home currency, written with `sign`.
    StatementDialog* dialog = nullptr;
    QVector<statement::StatementRow> rows;
    bool filled = false;
    QString sign;

    // The shared statement over this state.
    PartyStatement shared();
};
