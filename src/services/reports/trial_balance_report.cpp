#include "services/reports/trial_balance_report.h"

#include "services/reports/report_period.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "ledger/ledger.h"

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

using column::kAccount;
using column::kCompareCredit;
using column::kCompareDebit;
using column::kCredit;
using column::kDebit;
constexpr int kColumns = column::kCount;

struct Account {
    QString code;
    QString name;
    QString category;
    double net = 0.0;
    double compare_net = 0.0;
};

// A net on the side it falls: the Debit cell when positive, the Credit cell (as its size) when
// negative, both empty at nothing.
void put_net(ReportRow& row, int debit_column, double net, const QString& symbol)
{
    if (is_nothing(net))
        return;
    const int column = net > 0 ? debit_column : debit_column + 1;
    ReportCell& cell = row.cells[static_cast<size_t>(column)];
    cell.figure = std::fabs(net);
    cell.text = format_money(std::fabs(net), symbol);
}

void set_bold_amounts(ReportRow& row)
{
    for (int column = kDebit; column < kColumns; ++column)
        row.cells[static_cast<size_t>(column)].bold = true;
}

}  // namespace

TrialBalanceReport build_trial_balance(DatabaseService& db, const QString& from, const QString& to,
                                       bool period_balances_only, bool comparatives)
{
    LedgerEngine engine(db);
    const TextPeriod compare = comparative_period(from, to);
    std::vector<TrialBalanceWindow> windows = {{from, to, period_balances_only, false}};
    if (comparatives)
        windows.push_back({compare.from, compare.to, period_balances_only, true});
    const std::vector<TrialBalance> figures = engine.get_trial_balances(windows);
    const TrialBalance& current = figures.front();
    const TrialBalance no_comparatives;
    const TrialBalance& previous = comparatives ? figures.back() : no_comparatives;

    FxRevaluations adjustments;
    try {
        adjustments = engine.calculate_unrealized_fx_adjustments(to);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("FX adjustment calculation failed: ") + error_text(error));
    }

    std::vector<Account> accounts;
    db.query_each(QStringLiteral("SELECT code, name, category FROM chart_of_accounts WHERE is_active = 1"), {},
                  [&](const RowView& row) {
                      const QString code = row.text(0).trimmed();
                      if (code.isEmpty())
                          return;
                      const TrialBalanceEntry now = current.value(code);
                      const TrialBalanceEntry then = previous.value(code);
                      if (is_nothing(now.debit) && is_nothing(now.credit) && is_nothing(then.debit) &&
                          is_nothing(then.credit))
                          return;
                      accounts.push_back({code, row.text(1), row.text(2), now.balance(), then.balance()});
                  });
    std::stable_sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
        return a.category != b.category ? a.category < b.category : a.code < b.code;
    });

    const QString symbol = home_report_symbol(db);
    TrialBalanceReport report;
    ReportTree& tree = report.tree;
    set_amount_columns(tree, comparatives);

    double total_debit = 0.0, total_credit = 0.0, compare_debit = 0.0, compare_credit = 0.0;
    int row_number = 0;
    QString category;
    ReportRow* header = nullptr;
    double header_net = 0.0, header_compare = 0.0;
    auto close_header = [&]() {
        if (!header)
            return;
        put_net(*header, kDebit, header_net, symbol);
        if (comparatives) {
            put_net(*header, kCompareDebit, header_compare, symbol);
            put_variance(*header, header_net - header_compare, symbol);
        }
    };
    for (const Account& account : accounts) {
        // Every account counts in the totals; one without a category is not listed.
        total_debit += account.net > 0 && !is_nothing(account.net) ? account.net : 0.0;
        total_credit += account.net < 0 && !is_nothing(account.net) ? -account.net : 0.0;
        compare_debit += account.compare_net > 0 && !is_nothing(account.compare_net) ? account.compare_net : 0.0;
        compare_credit += account.compare_net < 0 && !is_nothing(account.compare_net) ? -account.compare_net : 0.0;
        if (account.category.isEmpty())
            continue;
        if (!header || account.category != category) {
            close_header();
            category = account.category;
            ReportRow row = make_row(ReportRow::Kind::Header, kColumns);
            row.cells[kAccount].text = account.category.toUpper();
            row.cells[kAccount].bold = true;
            row.cells[kAccount].foreground = kHeaderBlue;
            set_bold_amounts(row);
            tree.rows.push_back(std::move(row));
            header = &tree.rows.back();
            header_net = header_compare = 0.0;
            ++row_number;
        }
        ReportRow row = make_row(ReportRow::Kind::Account, kColumns);
        row.code = account.code;
        row.tick = row_number++;
        row.cells[kAccount].text = account.code + QStringLiteral(" - ") + account.name;
        put_net(row, kDebit, account.net, symbol);
        row.cells[kCredit].foreground = kRed;
        if (comparatives) {
            put_net(row, kCompareDebit, account.compare_net, symbol);
            row.cells[kCompareCredit].foreground = kRed;
            put_variance(row, account.net - account.compare_net, symbol);
        }
        header_net += row.figure(kDebit).value_or(0.0) - row.figure(kCredit).value_or(0.0);
        header_compare += row.figure(kCompareDebit).value_or(0.0) - row.figure(kCompareCredit).value_or(0.0);

        const auto adjustment = std::find_if(adjustments.begin(), adjustments.end(), [&](const FxRevaluation& r) {
            return r.coa_code.trimmed() == account.code;
        });
        if (adjustment != adjustments.end()) {
            // Shown for information only: it counts in no total and in no balance check.
            ReportRow fx = make_row(ReportRow::Kind::Adjustment, kColumns);
            ReportCell& text = fx.cells[kAccount];
            text.text = QStringLiteral("  └─ FX Adjustment @ ") + to + QStringLiteral(" (") + adjustment->currency +
                        QStringLiteral(") [Temporary]");
            text.italic = true;
            text.smaller = true;
            text.foreground = kGrey;
            ReportCell& amount = fx.cells[adjustment->adjustment > 0 ? kCredit : kDebit];
            amount.figure = std::fabs(adjustment->adjustment);
            amount.text = format_money(std::fabs(adjustment->adjustment), symbol);
            row.children.push_back(std::move(fx));
        }
        header->children.push_back(std::move(row));
    }
    close_header();

    report.difference = std::fabs(total_debit - total_credit);
    report.balanced = report.difference < 0.01;
    const BalanceIndicator indicator = balance_indicator(report.balanced, report.difference, symbol);
    report.indicator_text = indicator.text;
    report.indicator_style = indicator.style;

    ReportRow total = make_row(ReportRow::Kind::Total, kColumns);
    ReportCell& label = total.cells[kAccount];
    label.text = report.balanced ? QStringLiteral("TOTAL ✓ (Dr = Cr)")
                                 : QStringLiteral("TOTAL ✗ (Dr ≠ Cr by ") + format_money(report.difference, symbol) +
                                       QLatin1Char(')');
    label.bold = true;
    label.background = kLightBackground;
    label.foreground = report.balanced ? kBalancedGreen : kRed;
    auto put = [&](int column, double amount) {
        total.cells[static_cast<size_t>(column)].figure = amount;
        total.cells[static_cast<size_t>(column)].text = format_money(amount, symbol);
    };
    put(kDebit, total_debit);
    put(kCredit, total_credit);
    if (comparatives) {
        put(kCompareDebit, compare_debit);
        put(kCompareCredit, compare_credit);
        put_variance(total, (total_debit - total_credit) - (compare_debit - compare_credit), symbol);
    }
    set_bold_amounts(total);
    tree.rows.push_back(std::move(total));
    return report;
}

std::optional<DrillDownTarget> trial_balance_drill_down(const ReportRow& row, bool top_level)
{
    if (top_level || !row.children.empty())
        return std::nullopt;
    const QString code = row.code.trimmed();
    if (!is_digits_code(code))
        return std::nullopt;
    const QString text = row.text(kAccount);
    const int dash = text.indexOf(QStringLiteral(" - "));
    return DrillDownTarget{code, dash >= 0 ? text.mid(dash + 3) : text};
}

}  // namespace reports
