#pragma once

#include <QHash>
#include <QString>
#include <QVector>

class DatabaseService;

// The transaction register of one bank account: its lines with running balances, filtered by a
// date range and a search text, newest first, each with the customer or supplier its receipt or
// payment names, the exchange rate written into its description and its nominal account.

struct RegisterFilter {
    // The "From:" and "To:" boxes as typed (dd/mm/yyyy) and the search box.
    QString from_text;
    QString to_text;
    QString search;
};

struct RegisterLine {
    qint64 id = 0;
    QString date;  // "YYYY-MM-DD" as stored
    QString description;
    double amount = 0.0;   // in the account's currency; above 0 is money in
    double balance = 0.0;  // running balance after this line, counted before any filter
    QString nominal_code;
    QString nominal_name;
    QString attachment_path;
    QString party_label;   // "Customer: C001 - Acme", "Supplier: ...", or empty
    QString rate_tooltip;  // "Exchange Rate: 1 EUR = 1.165 GBP", or empty

    // The description with the party label after it: "Receipt RCP-00012  [Customer: ...]".
    QString display_description() const;
    // The Nominal column (register_nominal_text).
    QString nominal_text() const;
};

// Only values and implicitly shared texts: vectors of lines move them as raw memory.
Q_DECLARE_TYPEINFO(RegisterLine, Q_MOVABLE_TYPE);

// What the lines are read with: the account's currency and the numbers of receipts and
// payments with the label each gives (empty when its customer or supplier has neither code nor
// name). Read once per fill.
struct RegisterContext {
    QString currency;
    QString home_currency;
    QHash<QString, QString> receipt_labels;
    QHash<QString, QString> payment_labels;
    // Party labels left empty in the lines, to be looked up for the rows shown
    // (look_up_party_label); a search still needs them all and reads them.
    bool party_labels_later = false;
};

// Whether a register's lines come with their party labels, or leave them to be looked up for
// the rows shown: a large account's lines name a few hundred thousand documents.
enum class PartyLabels { WithLines, Later };

struct RegisterFill {
    QString currency;
    QString symbol;
    QVector<RegisterLine> lines;  // newest first: date, then id, descending
    // The lines' party labels are still to be looked up (asked for Later, without a search).
    bool party_labels_later = false;
};

// The bound a date box gives: "YYYY-MM-DD" when the text splits at its slashes into day, month
// and year forming a real date; empty (no bound) for anything else, 31/02/2024 included.
QString register_date_bound(const QString& text);

// The party label a description gives: the customer of the receipt it names (six exact number
// trials against `context.receipt_labels`), else the supplier of the payment; empty for none.
QString register_party_label(const QString& description, const RegisterContext& context);

// "Exchange Rate: 1 EUR = 1.165 GBP" for a description carrying "[Rate: 1.165]" on an account
// whose currency is not the home currency; empty otherwise.
QString register_rate_tooltip(const QString& description, const RegisterContext& context);

// The Nominal column: "code - name", the code alone when the chart lacks it; without a code,
// "5001 - Interbank Transfers" when the description mentions a transfer, else empty.
QString register_nominal_text(const QString& nominal_code, const QString& nominal_name,
                              const QString& description);

// The register over lines already read in date, then id, order (`lines` holds what was read;
// labels, tooltips and balances are filled here): running balances from `opening_balance`
// before any filter, the date bounds, newest first, then the search.
QVector<RegisterLine> build_register(QVector<RegisterLine> lines, double opening_balance,
                                     const RegisterContext& context, const RegisterFilter& filter);

// Reads the account's lines and context and builds its register. Database errors reach the
// caller.
RegisterFill load_register(DatabaseService& db, qint64 account_id, const RegisterFilter& filter,
                           PartyLabels labels = PartyLabels::WithLines);

// The party label of one line, as register_party_label gives it over the whole book's labels,
// found by the document number trials in the database. A failing read prints "Error resolving
// customer (supplier) for bank transactions: ..." and counts as no document of its kind.
QString look_up_party_label(DatabaseService& db, const QString& description);

// The receipt and payment labels of the whole book (one query each); a failing query prints
// "Error resolving customer (supplier) for bank transactions: ..." and gives no labels of its kind.
void read_party_labels(DatabaseService& db, RegisterContext& context);
