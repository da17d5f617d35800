#pragma once

#include "core/statement.h"
#include "storage/sqlite_connection.h"

#include <QString>
#include <QVector>

#include <optional>

class PartyStatement;
class PurchaseLedgerContext;
class StatementDialog;

// The supplier statement: a modal dialog of one supplier's bills, payments and debit notes with
// a running balance in the supplier's currency, over the shared party statement, and its
// e-mail. It keeps the statement's rows after the dialog closes, for the e-mail.
class SupplierStatementView {
public:
    explicit SupplierStatementView(PurchaseLedgerContext& context) : context(context) {}

    void show(const Record& supplier);
    QVector<statement::StatementEntry> fetch_transactions(const Record& supplier, const std::optional<QString>& from,
                                                          const std::optional<QString>& to);
    void fill_table(const QVector<statement::StatementEntry>& entries);
    void filter_table();
    void export_csv(const Record& supplier);
    void export_pdf(const Record& supplier);
    // The PDF of the rows the search leaves visible; errors reach the caller.
    void build_pdf_to_path(const Record& supplier, const QString& path);
    void send_email(const Record& supplier);

private:
    PurchaseLedgerContext& context;
    // The open statement (null when none), its rows and the sign its figures are written with.
    StatementDialog* dialog = nullptr;
    QVector<statement::StatementRow> rows;
    bool filled = false;
    QString sign;

    // The shared statement over this state.
    PartyStatement party_statement();
};
