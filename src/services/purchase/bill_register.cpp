#include "services/purchase/bill_register.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "core/reference_match.h"
#include "ledger/account_lookups.h"
#include "ledger/currency_converter.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/purchase/purchase_lines.h"
#include "storage/database.h"
#include "storage/opening_state.h"
#include "storage/money.h"
#include "storage/prefix_ranges.h"
#include "storage/sql_order.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace purchase {

namespace {

// Dates on or before the latest closing date are closed; an empty date never is.
class ClosedPeriod {
public:
    explicit ClosedPeriod(DatabaseService& db)
    {
        if (const std::optional<Record> closing = db.get_latest_year_end_closing())
            until_ = closing->value(QStringLiteral("year_end_date")).toString();
    }
    bool holds(const QString& date) const { return !until_.isEmpty() && !date.isEmpty() && date <= until_; }

private:
    QString until_;
};

// A bill no journal carries.
struct MissingJournal {
    qint64 bill_id = 0;
    bool closed = false;  // dated in a closed period
};

void warn_skipped(int skipped, const QString& what)
{
    if (skipped > 0)
        console::print(QStringLiteral("Warning: ") + QString::number(skipped) + QLatin1Char(' ') + what +
                       QStringLiteral(" dated in a locked period were left as they are."));
}

// The bills no journal carries, by id, each told whether it is dated in a closed period. Only ids
// are kept: on a book of many unposted bills (drafts) a record each cost more than the search.
QVector<MissingJournal> bills_without_journals(DatabaseService& db, const ClosedPeriod& closed)
{
    QVector<MissingJournal> missing;
    db.query_each(QStringLiteral("SELECT b.id, b.bill_date FROM purchase_bills b WHERE NOT EXISTS "
                                 "(SELECT 1 FROM journal_entries j WHERE j.reference = b.bill_number) ORDER BY b.id"),
                  {}, [&](const RowView& row) { missing.append({row.integer(0), closed.holds(row.text(1))}); });
    return missing;
}

int post_missing_journals(DatabaseService& db, const QVector<MissingJournal>& missing, int limit)
{
    int posted = 0;
    int skipped = 0;
    for (const MissingJournal& bill : missing) {
        if (bill.closed) {
            ++skipped;
            continue;
        }
        if (posted >= limit)
            break;
        const Records numbers =
            db.query(QStringLiteral("SELECT bill_number FROM purchase_bills WHERE id = ?"), {bill.bill_id});
        if (numbers.isEmpty())
            continue;
        const QString number = numbers.first().value(QStringLiteral("bill_number")).toString();
        BillJournalOptions options;
        options.zero_lines_description = QStringLiteral("Expense: ") + number + QStringLiteral(" [Suspense - No account code]");
        if (write_bill_journal(db, bill.bill_id, options).written)
            ++posted;
    }
    warn_skipped(skipped, QStringLiteral("unposted bill(s)"));
    return posted;
}

// The "DN-" journals with a debit on account 2000, by id.
Records note_journals_debiting_2000(DatabaseService& db)
{
    // Journals first, through the reference index: an expense account's lines far outnumber the
    // debit notes' journals.
    return db.query(
        QStringLiteral("SELECT DISTINCT j.id, j.reference, j.entry_date FROM journal_entries j "
                       "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = j.id WHERE j.id IN (") +
        ids_beginning_with(QStringLiteral("journal_entries"), QStringLiteral("reference"), QStringLiteral("DN-")) +
        QStringLiteral(") AND l.account_code = '2000' AND l.debit > 0 ORDER BY j.id"));
}

int move_note_debits_off_2000(DatabaseService& db, const ClosedPeriod& closed, const QString& creditors,
                              const Records& journals)
{
    int moved = 0;
    int skipped = 0;
    for (const Record& journal : journals) {
        if (closed.holds(journal.value(QStringLiteral("entry_date")).toString())) {
            ++skipped;
            continue;
        }
        const QString reference = journal.value(QStringLiteral("reference")).toString();
        db.execute(QStringLiteral("UPDATE journal_entry_lines SET account_code = ? WHERE journal_entry_id = ? "
                                  "AND account_code = '2000' AND debit > 0"),
                   {creditors, journal.value(QStringLiteral("id"))});
        console::print(QStringLiteral("Fixed debit note journal entry ") + reference +
                       QStringLiteral(": Changed debit from account 2000 to ") + creditors);
        ++moved;
    }
    warn_skipped(skipped, QStringLiteral("debit note journal(s)"));
    return moved;
}

// What the bill journal would debit for each bill: its total at its posting rate, rounded (the
// largest debit takes the groups' rounding). Journals of the older rule, which credited the sum
// of the groups each rounded, may differ from it by half a penny a group and count as whole.
class ExpectedDebits {
public:
    explicit ExpectedDebits(DatabaseService& db) : db_(db), converter_(db) {}

    bool matches(qint64 bill_id, const QString& currency, double stored_rate, const QString& bill_date, double total,
                 double debits)
    {
        const double rate = bill_posting_rate(converter_, currency, stored_rate, bill_date);
        const double want = round_money(total * rate);
        const double gap = std::abs(debits - want);
        // Within half a penny whatever the groups: the groups are read only for a bill that is not.
        if (gap < 0.005 + 1e-9)
            return true;
        return gap < 0.005 * (_groups(bill_id) + 1) + 1e-9;
    }

private:
    int _groups(qint64 bill_id)
    {
        if (!groups_) {
            groups_.emplace();
            db_.query_each(
                QStringLiteral("SELECT bill_id, COUNT(DISTINCT IFNULL(account_code, '')) FROM purchase_bill_lines "
                               "GROUP BY bill_id"),
                {}, [this](const RowView& row) { groups_->insert(row.integer(0), static_cast<int>(row.integer(1))); });
        }
        return groups_->value(bill_id);
    }

    DatabaseService& db_;
    CurrencyConverter converter_;
    std::optional<QHash<qint64, int>> groups_;
};

// A bill journal the repairs below rewrite.
struct JournalToMend {
    qint64 bill_id = 0;
    QString bill_number;
    qint64 journal_id = 0;
    QString first_date;
    QString second_date;
};

// A journal whose rounded debits and credits differ by more than a penny.
bool is_unbalanced(double debits, double credits)
{
    return std::abs(round_money(debits) - round_money(credits)) > 0.01 + 1e-9;
}

// What the short and the unbalanced repairs look for. Bill numbers are unique: a bill's group is
// its number's journals, found through their reference, without summing every other journal of
// the book.
struct BillJournalScan {
    QVector<JournalToMend> short_ones;  // by bill id
    QVector<JournalToMend> unbalanced;  // by journal id
};

// Both searches in one read of the bills' journal lines, each line once. The lines come in the
// order of their journal and id, walking the journals in the order of their ids: SQLite then looks
// up each bill and the journal's lines through the indexes, where asked for them in the order of
// the bills it would build a temporary index of every line in the book on each run. Each bill's
// sum takes its journals' lines in the order of journal and line, as when each repair read the
// lines for itself, so every sum is the same to the last bit. Most bills need nothing.
BillJournalScan scan_bill_journals(DatabaseService& db)
{
    ExpectedDebits expected(db);
    BillJournalScan scan;
    struct Bill {
        // The bill, its first journal and its date; the latest journal date is added if it is short.
        JournalToMend mend;
        QString currency;
        double total = 0.0;
        double stored_rate = 0.0;
        std::optional<QByteArray> latest_entry;
        double debits = 0.0;
    };
    struct Journal {
        qint64 id = 0;
        Bill* bill = nullptr;
        QString date;
        bool of_bill_kind = false;
        double debits = 0.0;
        double credits = 0.0;
    };
    // By bill id: a bill's journals need not follow one another.
    std::map<qint64, Bill> bills;
    std::optional<Journal> journal;
    const auto close_journal = [&] {
        if (journal && journal->of_bill_kind && is_unbalanced(journal->debits, journal->credits))
            scan.unbalanced.append({journal->bill->mend.bill_id, journal->bill->mend.bill_number, journal->id,
                                    journal->date, journal->bill->mend.first_date});
        journal.reset();
    };
    db.query_each(QStringLiteral(
                      "SELECT b.id, b.bill_number, b.bill_date, b.currency, b.total, IFNULL(b.exchange_rate, 0), "
                      "e.id, e.entry_date, e.reference, CASE WHEN l.debit > 0 THEN l.debit ELSE 0 END, "
                      "l.debit, l.credit "
                      "FROM purchase_bills b JOIN journal_entries e ON e.reference = b.bill_number "
                      "LEFT JOIN journal_entry_lines l ON l.journal_entry_id = e.id ORDER BY e.id, l.id"),
                  {}, [&](const RowView& row) {
                      const qint64 journal_id = row.integer(6);
                      if (!journal || journal->id != journal_id) {
                          close_journal();
                          const qint64 bill_id = row.integer(0);
                          auto found = bills.find(bill_id);
                          if (found == bills.end())
                              found = bills
                                          .emplace(bill_id, Bill{{bill_id, row.text(1), journal_id, row.text(2), QString()},
                                                                 row.text(3),
                                                                 row.real(4),
                                                                 row.real(5),
                                                                 std::nullopt,
                                                                 0.0})
                                          .first;
                          Bill& bill = found->second;
                          const bool of_bill_kind = starts_with_ignoring_ascii_case(row.utf8(8), "bill");
                          journal = Journal{journal_id, &bill, row.text(7), of_bill_kind, 0.0, 0.0};
                          if (!row.is_null(7)) {
                              const std::string_view entry = row.utf8(7);
                              const QByteArray date(entry.data(), static_cast<int>(entry.size()));
                              if (!bill.latest_entry || date > *bill.latest_entry)
                                  bill.latest_entry = date;
                          }
                      }
                      journal->bill->debits += row.real(9);
                      if (!row.is_null(10))
                          journal->debits += row.real(10);
                      if (!row.is_null(11))
                          journal->credits += row.real(11);
                  });
    close_journal();
    for (auto& [bill_id, bill] : bills) {
        if (expected.matches(bill_id, bill.currency, bill.stored_rate, bill.mend.first_date, bill.total, bill.debits))
            continue;
        if (bill.latest_entry)
            bill.mend.second_date = QString::fromUtf8(*bill.latest_entry);
        scan.short_ones.append(bill.mend);
    }
    return scan;
}

// The unbalanced repair's own search, for when the short repair has rewritten journals since the scan.
QVector<JournalToMend> find_unbalanced_journals(DatabaseService& db)
{
    // Only a journal of a bill is mended: found from the bills, by their numbers.
    QVector<JournalToMend> unbalanced;
    db.query_each(QStringLiteral("SELECT j.id, j.entry_date, b.id, b.bill_number, b.bill_date, "
                                 "IFNULL(SUM(l.debit), 0), IFNULL(SUM(l.credit), 0) FROM purchase_bills b "
                                 "JOIN journal_entries j ON j.reference = b.bill_number "
                                 "LEFT JOIN journal_entry_lines l ON l.journal_entry_id = j.id "
                                 "WHERE UPPER(j.reference) LIKE 'BILL%' GROUP BY j.id ORDER BY j.id"),
                  {}, [&](const RowView& row) {
                      if (!is_unbalanced(row.real(5), row.real(6)) || row.is_null(2))
                          return;
                      unbalanced.append({row.integer(2), row.text(3), row.integer(0), row.text(1), row.text(4)});
                  });
    return unbalanced;
}

int rebuild_short_journals(DatabaseService& db, const ClosedPeriod& closed, int limit,
                           const QVector<JournalToMend>& short_ones)
{
    int rebuilt = 0;
    int skipped = 0;
    for (const JournalToMend& bill : short_ones) {
        if (closed.holds(bill.first_date) || closed.holds(bill.second_date)) {
            ++skipped;
            continue;
        }
        if (rebuilt >= limit)
            break;
        BillJournalOptions options;
        options.zero_lines_description =
            QStringLiteral("Expense: ") + bill.bill_number + QStringLiteral(" [Suspense - No lines]");
        rewrite_bill_journal_lines(db, bill.bill_id, bill.journal_id, options);
        ++rebuilt;
    }
    warn_skipped(skipped, QStringLiteral("bill(s) with short journals"));
    return rebuilt;
}

int rebuild_unbalanced_journals(DatabaseService& db, const ClosedPeriod& closed,
                                const QVector<JournalToMend>& unbalanced)
{
    int rebuilt = 0;
    int skipped = 0;
    for (const JournalToMend& journal : unbalanced) {
        if (closed.holds(journal.first_date) || closed.holds(journal.second_date)) {
            ++skipped;
            continue;
        }
        BillJournalOptions options;
        options.zero_lines_description =
            QStringLiteral("Expense: ") + journal.bill_number + QStringLiteral(" [Suspense]");
        rewrite_bill_journal_lines(db, journal.bill_id, journal.journal_id, options);
        ++rebuilt;
    }
    warn_skipped(skipped, QStringLiteral("unbalanced bill journal(s)"));
    return rebuilt;
}

// Runs one repair; its failure is printed with the repair's own words and stops only it. Its
// writes commit once, not once per bill (each commit waits for the disk: 50 bills took seconds on
// a large book); a failure still keeps the bills mended before it, each bill's own writes
// standing or falling together.
template <typename Repair>
int guarded(DatabaseService& db, const QString& failure_text, Repair repair)
{
    try {
        TransactionScope scope(db);
        try {
            const int done = repair();
            scope.commit();
            return done;
        } catch (const std::exception&) {
            scope.commit();
            throw;
        }
    } catch (const std::exception& error) {
        console::print(failure_text + error_text(error));
        return 0;
    }
}

bool is_some(double amount) { return amount > 0.0 && !is_negligible_amount(amount); }

bool is_paid_form(const QString& status)
{
    return status == QLatin1String("Paid") || status == QLatin1String("Paid/DN") ||
           status == QLatin1String("Debit Note Applied");
}

}  // namespace

// What the repairs found on the book as it was when searched.
struct BillRepairFindings {
    bool creditors = false;
    QVector<MissingJournal> missing;
    Records note_journals;
    BillJournalScan scan;
};

namespace {

// The four repairs, searching for themselves or, given `found`, writing what the searches found.
BillRepairReport repair(DatabaseService& db, int limit, const BillRepairFindings* found)
{
    BillRepairReport report;
    const ClosedPeriod closed(db);
    const QString creditors = find_creditors_account(db);
    if (!creditors.isEmpty()) {
        report.posted = guarded(db, QStringLiteral("Error auto-fixing bill journals: "), [&] {
            return post_missing_journals(db, found ? found->missing : bills_without_journals(db, closed), limit);
        });
        report.notes_moved = guarded(db, QStringLiteral("Error auto-fixing debit note journals: "), [&] {
            return move_note_debits_off_2000(db, closed, creditors,
                                             found ? found->note_journals : note_journals_debiting_2000(db));
        });
    }
    // The last two repairs look at the same journals: one read serves both, unless the first
    // wrote in between. The first repair's journals are whole: found before it wrote, the
    // searches miss nothing.
    std::optional<BillJournalScan> scan;
    DataVersion scanned;
    report.rebuilt_short = guarded(db, QStringLiteral("Error fixing incomplete bill journals: "), [&] {
        scan = found ? found->scan : scan_bill_journals(db);
        scanned = data_version(db);
        return rebuild_short_journals(db, closed, limit, scan->short_ones);
    });
    report.rebuilt_unbalanced = guarded(db, QStringLiteral("Error fixing unbalanced bill journals: "), [&] {
        const bool still = scan && data_version(db) == scanned;
        return rebuild_unbalanced_journals(db, closed, still ? scan->unbalanced : find_unbalanced_journals(db));
    });
    return report;
}

}  // namespace

BillRepairReport repair_bill_postings(DatabaseService& db, int limit) { return repair(db, limit, nullptr); }

BillRepairReport repair_bill_postings(DatabaseService& db, const BillRepairFindings& found, int limit)
{
    return repair(db, limit, &found);
}

namespace {
const QString kBillRepairsTask = QStringLiteral("purchase bill postings");
}  // namespace

std::optional<BillRepairReport> repair_bill_postings_once(DatabaseService& db, const BillRepairFindings* found)
{
    BillRepairReport report;
    const bool ran = repair_once_this_opening(db, kBillRepairsTask, [&db, &report, found] {
        report = repair(db, bill_repair_limit, found);
        return report.posted >= bill_repair_limit || report.rebuilt_short >= bill_repair_limit;
    });
    return ran ? std::optional<BillRepairReport>(report) : std::nullopt;
}

void ask_for_bill_repairs(DatabaseService& db) { ask_again_this_opening(db, kBillRepairsTask); }

bool bill_repairs_due(DatabaseService& db) { return due_this_opening(db, kBillRepairsTask); }

std::shared_ptr<const BillRepairFindings> find_bill_repairs(DatabaseService& db)
{
    auto found = std::make_shared<BillRepairFindings>();
    // Without a creditors account the first two repairs do nothing.
    found->creditors = !find_creditors_account(db).isEmpty();
    if (found->creditors) {
        found->missing = bills_without_journals(db, ClosedPeriod(db));
        found->note_journals = note_journals_debiting_2000(db);
    }
    found->scan = scan_bill_journals(db);
    return found;
}

bool bill_repairs_needed(const BillRepairFindings& found)
{
    return (found.creditors && (!found.missing.isEmpty() || !found.note_journals.isEmpty())) ||
           !found.scan.short_ones.isEmpty() || !found.scan.unbalanced.isEmpty();
}

bool bill_postings_need_repair(DatabaseService& db) { return bill_repairs_needed(*find_bill_repairs(db)); }

bool skip_bill_repairs_this_opening(DatabaseService& db)
{
    return repair_once_this_opening(db, kBillRepairsTask, [] { return false; });
}

ShownBillStatus shown_bill_status(const QString& stored_status, double paid, double debited, double balance,
                                  const QString& due_date, const QString& po_number, const QDate& today)
{
    QString status;
    if (is_settled_balance(balance) && !is_some(paid) && !is_some(debited))
        status = stored_status == QLatin1String("Draft") ? QStringLiteral("Paid") : stored_status;
    else if (const std::optional<QString> ruled = bill_status_for(paid, debited, balance))
        status = *ruled;
    else
        status = stored_status.isEmpty() ? QStringLiteral("Draft") : stored_status;

    ShownBillStatus shown;
    if (is_paid_form(status)) {
        shown.tone = BillStatusTone::Settled;
    } else {
        const QDate due = QDate::fromString(due_date, Qt::ISODate);
        if (due.isValid() && due < today) {
            if (status.startsWith(QLatin1String("Partially ")))
                status += QStringLiteral(" (Overdue)");
            else
                status = QStringLiteral("Overdue");
            shown.tone = BillStatusTone::Overdue;
        }
    }
    if (!po_number.isEmpty())
        status += QStringLiteral(" ← ") + po_number;
    shown.text = status;
    return shown;
}

QVector<BillRow> load_bill_rows(DatabaseService& db, const QDate& today)
{
    const CurrencySymbols signs(db);
    const int count = static_cast<int>(
        db.query(QStringLiteral("SELECT COUNT(*) AS n FROM purchase_bills")).first().value(QStringLiteral("n")).toLongLong());
    QVector<BillRow> unsorted;
    unsorted.reserve(count);
    // The register's order, ORDER BY bill_date, id, sorted here (sql_order.h).
    std::vector<SqlOrderKey> date_keys;
    date_keys.reserve(static_cast<size_t>(count));
    QHash<qint64, int> position_of;
    position_of.reserve(count);
    // A supplier's texts are read once and shared by its bills, and so are the texts that repeat
    // from bill to bill.
    struct SupplierTexts {
        QString name;
        QString code;
        QString currency;
    };
    QHash<qint64, SupplierTexts> suppliers;
    RepeatedTexts repeated;
    db.query_each(
        QStringLiteral("SELECT b.id, b.bill_number, b.supplier_id, s.name, s.code, s.currency, b.bill_date, b.due_date, "
                       "b.reference, b.currency, b.status, b.paid_date, po.po_number, b.attachment_path, b.total, ") +
            sql_order_kind(QStringLiteral("b.bill_date")) +
            QStringLiteral(", IFNULL(n.debited, 0) FROM purchase_bills b "
                           "LEFT JOIN suppliers s ON s.id = b.supplier_id "
                           "LEFT JOIN (SELECT d.bill_id, SUM(d.total) AS debited FROM purchase_debit_notes d WHERE ") +
            counted_debit_note_condition(QStringLiteral("d")) +
            QStringLiteral(" GROUP BY d.bill_id) n ON n.bill_id = b.id "
                           "LEFT JOIN purchase_orders po ON po.id = b.converted_from_po_id"),
        {}, [&](const RowView& view) {
            BillRow row;
            row.id = view.integer(0);
            row.number = view.text(1);
            row.party_id = view.integer(2);
            auto supplier = suppliers.constFind(row.party_id);
            if (supplier == suppliers.cend())
                supplier = suppliers.insert(row.party_id, {view.text(3), view.text(4), view.text(5).trimmed()});
            row.party_name = supplier->name;
            row.party_code = supplier->code;
            const QString& supplier_currency = supplier->currency;
            row.date = repeated.text(view, 6);
            row.due_date = repeated.text(view, 7);
            row.reference = view.text(8);
            const QString currency = repeated.text(view, 9).trimmed();
            row.currency = !currency.isEmpty()            ? currency
                           : !supplier_currency.isEmpty() ? supplier_currency
                                                          : QStringLiteral("GBP");
            row.status = repeated.text(view, 10);
            row.converted_from_number = view.text(12);
            row.attachment_path = view.text(13);
            row.total = view.real(14);
            date_keys.push_back(sql_order_key(view, 15, 6));
            row.noted = view.real(16);
            position_of.insert(row.id, unsorted.size());
            unsorted.append(std::move(row));
        });
    // Each bill's payments added up in the order SUM over GROUP BY bill_id adds them (by row id),
    // in one pass over the table instead of a walk of its index.
    db.query_each(QStringLiteral("SELECT bill_id, amount FROM purchase_payments WHERE +bill_id IS NOT NULL"), {},
                  [&](const RowView& view) {
                      const auto position = position_of.constFind(view.integer(0));
                      if (position != position_of.cend())
                          unsorted[*position].paid_amount += view.real(1);
                  });

    std::vector<int> order(static_cast<size_t>(unsorted.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int by_date = compare_in_sql_order(date_keys[static_cast<size_t>(a)], unsorted[a].date,
                                                 date_keys[static_cast<size_t>(b)], unsorted[b].date);
        return by_date != 0 ? by_date < 0 : unsorted[a].id < unsorted[b].id;
    });
    QVector<BillRow> rows;
    rows.reserve(unsorted.size());
    for (int position : order)
        rows.append(std::move(unsorted[position]));
    for (BillRow& row : rows) {
        row.balance = row.total - row.paid_amount - row.noted;
        row.symbol = signs.of(row.currency);
        const QString path = row.attachment_path.trimmed();
        row.attachment_exists = !path.isEmpty() && QFileInfo(path).isFile();
        row.shown = shown_bill_status(row.status, row.paid_amount, row.noted, row.balance, row.due_date,
                                      row.converted_from_number, today);
    }
    return rows;
}

QVector<int> filter_bill_rows(const QVector<BillRow>& rows, const BillFilter& filter)
{
    std::optional<trade::DateRange> dates;
    if (filter.filters_enabled)
        dates = trade::DateRange(filter.date_from, filter.date_to);
    return trade::filter_document_list(rows, filter.search, dates, filter.total, filter.balance);
}

BillSelectionTotals bill_selection_totals(DatabaseService& db, const QSet<qint64>& bill_ids)
{
    BillSelectionTotals totals;
    totals.count = bill_ids.size();
    if (bill_ids.isEmpty())
        return totals;
    QStringList ids;
    for (qint64 id : bill_ids)
        ids << QString::number(id);
    const QString in_list = QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');

    // Everything at each bill's posting rate, as Trade Creditors holds it.
    CurrencyConverter converter(db);
    QHash<qint64, double> bill_rate;
    db.query_each(QStringLiteral("SELECT b.id, COALESCE(NULLIF(TRIM(b.currency), ''), NULLIF(TRIM(s.currency), ''), "
                                 "'GBP'), b.bill_date, b.total, (SELECT IFNULL(SUM(p.amount), 0) FROM "
                                 "purchase_payments p WHERE p.bill_id = b.id), IFNULL(b.exchange_rate, 0) "
                                 "FROM purchase_bills b LEFT JOIN suppliers s ON s.id = b.supplier_id WHERE b.id IN ") +
                      in_list,
                  {}, [&](const RowView& row) {
                      const double rate = bill_posting_rate(converter, row.text(1), row.real(5), row.text(2));
                      bill_rate.insert(row.integer(0), rate);
                      // Each bill's figures to pennies, as shown, so the totals add up what is shown.
                      totals.total += round_money(row.real(3) * rate);
                      totals.paid += round_money(row.real(4) * rate);
                  });
    db.query_each(QStringLiteral("SELECT d.bill_id, d.total FROM purchase_debit_notes d WHERE d.bill_id IN ") + in_list +
                      QStringLiteral(" AND ") + counted_debit_note_condition(QStringLiteral("d")),
                  {}, [&](const RowView& row) {
                      totals.debit_notes += round_money(row.real(1) * bill_rate.value(row.integer(0), 1.0));
                  });
    return totals;
}

QString bill_selection_text(const BillSelectionTotals& totals, const QString& home_sign)
{
    return QStringLiteral("Selected: %1 bill(s) | Total: %2 | Paid: %3 | Debit Notes: %4 | Balance: %5")
        .arg(QString::number(totals.count), format_money(totals.total, home_sign),
             format_money(totals.paid, home_sign), format_money(totals.debit_notes, home_sign),
             format_money(totals.balance(), home_sign));
}

QString home_sign_for_totals(DatabaseService& db)
{
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {home_currency(db)});
    const QString symbol = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString().trimmed();
    return symbol.isEmpty() ? QStringLiteral("£") : symbol;
}

}  // namespace purchase
