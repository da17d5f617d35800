#pragma once

#include "services/reports/balance_sheet_check.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class DatabaseService;

// The consistency checks of the whole ledger for a period, as one record, and the report text
// made from it. The checks read the book in a fixed number of statements whatever its size.
namespace reports {

struct SourceCount {
    QString name;
    qint64 count = 0;
};

struct MissingNominalLine {
    qint64 id = 0;
    QString date;
    QString bank_name;
    QString description;
    QVariant amount;
};

struct VerificationRecord {
    QString from_date;
    QString to_date;
    // The home currency's sign, in front of every amount of the report.
    QString symbol;

    double gl_debits = 0.0;
    double gl_credits = 0.0;
    // In the report's order; a table that could not be read is absent.
    QVector<SourceCount> sources;
    qint64 orphaned_journal_lines = 0;
    qint64 missing_nominal_count = 0;
    // Of those, the ones dated in a closed period, which the repair leaves as they are.
    qint64 missing_nominal_closed = 0;
    // The latest closing date ("YYYY-MM-DD"), empty without a closing.
    QString closed_through;
    QVector<MissingNominalLine> missing_nominals;
    int receipts_without_journal = 0;
    int payments_without_journal = 0;
    double tb_debit = 0.0;
    double tb_credit = 0.0;
    std::optional<BalanceSheetFigures> balance_sheet;
    QString balance_sheet_error;
    // Absent without a debtors account.
    bool debtors_checked = false;
    double debtors_gl = 0.0;
    double debtors_calculated = 0.0;
    QString debtors_error;
    QStringList banking_issues;
    // Banks whose register cannot be valued, each with the reason.
    QStringList banking_unchecked;
    QString banking_error;
    // What the orphan repair deletes: the one search, shared with the repair.
    QVector<qint64> orphan_transfer_journals;
    // Orphaned transfer journals the repair leaves alone, each with the reason it gives.
    QStringList orphans_left_alone;
    int orphan_count() const { return orphan_transfer_journals.size(); }
    // The lines without a nominal code that the repair sets.
    qint64 missing_nominals_to_set() const { return missing_nominal_count - missing_nominal_closed; }
    // Receipt and payment bank lines the ledger counts beside their own journal.
    int double_counted_bank_lines = 0;

    bool gl_balanced() const;
    bool tb_balanced() const;
    // A balance sheet that could not be computed does not pass.
    bool bs_balanced() const;
    // Without a debtors account there is nothing to compare; one that could not be read does not pass.
    bool debtors_agree() const;
    // A check failed or found something wrong in the books: each line the report marks ✗, and
    // each ⚠ line of what it found (orphaned lines, bank lines without a nominal code, receipts
    // and payments without a journal, orphaned transfer journals the repair leaves alone).
    bool issues_detected() const;
    // Every check could be made: none met an error ("Could not verify …") and every bank's
    // register could be valued (no "cannot be checked").
    bool fully_checked() const;
    // Every check was made and passes.
    bool integrity_good() const;
};

// Database errors outside the checks that catch their own reach the caller.
VerificationRecord verify_system(DatabaseService& db, const QString& from_date, const QString& to_date);

QString verification_report_text(const VerificationRecord& record);

enum class VerificationRepair { FixMissingEntries, FixMissingNominals, RemoveDuplicates, FixOrphanInterbank };

struct VerificationRepairButton {
    VerificationRepair repair;
    QString text;
    QString tooltip;
};

// The repairs the report offers, in the box's order; none means a plain OK.
QVector<VerificationRepairButton> verification_repairs(const VerificationRecord& record);

}  // namespace reports
