#pragma once

#include "services/reports/balance_sheet_analysis.h"

#include <QObject>
#include <QString>
#include <QVector>

class BasePage;

// "✓ Verify System" and the balance-sheet difference analysis with the repairs both offer: the
// only writes reachable from the reports page. It reads the page's database at each use and
// asks the page whether the user may write.
class VerifySystem : public QObject {
    Q_OBJECT
public:
    explicit VerifySystem(BasePage& page);

    // The checks over From and To ("yyyy-MM-dd") in one report box, with the repairs that apply.
    void show_report(const QString& from, const QString& to);
    // The breakdown behind the red balance-sheet indicator, modal; a repair chosen in it runs
    // after it has closed.
    void show_difference_details(const reports::BalanceSheetShown& shown);

    void fix_missing_bank_nominal_codes();
    // The ids of orphaned transfer journals open to the repair; writes nothing.
    QVector<qint64> find_orphan_interbank_journals();
    void fix_orphan_interbank_journals();
    void fix_missing_receipt_payment_journals();
    void remove_duplicate_bank_transactions();

signals:
    // A repair changed the books: the report shown is out of date.
    void books_repaired();

private:
    BasePage& page_;
};
