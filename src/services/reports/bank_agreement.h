#pragma once

#include <QHash>
#include <QString>
#include <QVector>

class DatabaseService;

// Each bank account's chart code in the ledger against its register, both in the home currency.
namespace reports {

struct TransferLegs;

struct BankAgreement {
    qint64 bank_account_id = 0;
    QString code;  // as stored
    double ledger = 0.0;
    // What its lines up to the date hold: a home-currency account's amounts as they are, a
    // foreign one's as the books hold them, with its year-end revaluations.
    double lines = 0.0;

    // Why the register cannot be valued (a transfer line that no journal's figure proves, while a
    // journal that could be its own at a rate since stored again lacks its line); empty when it
    // can, which `difference` then measures.
    QString unchecked;

    bool checked() const { return unchecked.isEmpty(); }
    // What the ledger holds beyond the register.
    double difference() const { return ledger - lines; }
    // Within the banking check's 0.02.
    bool agrees() const;
};

// Every bank account with a chart code, in id order, up to `to_date`; `ledger_balances` are the
// chart codes' balances on that date, keyed by the trimmed code. A foreign bank's transfer lines
// count as `legs` (read here when null) gives them out: an unlinked line only at the figure of a
// journal that proves it.
QVector<BankAgreement> bank_agreement(DatabaseService& db, const QHash<QString, double>& ledger_balances,
                                      const QString& to_date, const TransferLegs* legs = nullptr);

// The same over the whole book, the ledger read for the banks' chart codes alone.
QVector<BankAgreement> bank_agreement(DatabaseService& db, const TransferLegs* legs = nullptr);

}  // namespace reports
