#include "services/demo_data/demo_draws.h"

#include "core/rounding.h"
#include "ledger/account_lookups.h"

namespace demo_draws {

bool is_sample_journal_account(DatabaseService& db, const QString& code, const QString& category)
{
    if (code == QLatin1String("7001") || code == QLatin1String("7002"))
        return false;
    if (category.compare(QStringLiteral("Bank & Cash"), Qt::CaseInsensitive) == 0)
        return false;
    bool is_number = false;
    const int number = code.toInt(&is_number);
    if (is_number && number >= 5000 && number <= 5499)
        return false;
    return !is_control_account(db, code);
}

QVector<SplitLine> split_subtotal(QRandomGenerator& random, double subtotal, int count, double lower, double share,
                                  int max_quantity)
{
    QVector<SplitLine> lines;
    double remaining = subtotal;
    for (int k = 1; k <= count; ++k) {
        double line_amount = 0.0;
        if (k < count) {
            const double upper = remaining * share;
            line_amount = round_money(amount(random, std::min(lower, upper), upper));
            remaining -= line_amount;
        } else {
            line_amount = round_money(remaining);
        }
        SplitLine line;
        line.quantity = whole(random, 1, max_quantity);
        line.unit_price = round_money(line_amount / line.quantity);
        line.total = line_amount;
        lines.append(line);
    }
    return lines;
}

}  // namespace demo_draws
