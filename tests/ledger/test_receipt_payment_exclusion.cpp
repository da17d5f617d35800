#include "ledger/receipt_payment_exclusion.h"

#include "core/reference_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
    int day;
    int account;
    std::string reference;
};

// The rule written out: a line of the same day and account whose reference names the
// description's document number, or any such line when the description names none.
bool covered_by_rule(const std::vector<Line>& lines, int day, int account, const std::string& description)
{
    if (!is_receipt_or_payment_description(QString::fromStdString(description)))
        return false;
    const QString number = receipt_payment_document_number(QString::fromStdString(description));
    for (const Line& line : lines) {
        if (line.day == day && line.account == account &&
            (number.isEmpty() || contains_reference(QString::fromStdString(line.reference), number)))
            return true;
    }
    return false;
}

}  // namespace

// The exclusion files each day's journals by the numbers their references name; its answers are
// the rule's, for references that name a number in every way the rule allows, and for many
// journals on one day and account.
TEST(ReceiptPaymentExclusion, AnswersAsTheRuleWrittenOutForEveryReferenceShape)
{
    const std::vector<std::string> references = {
        "RCP-RCP-00007", "rcp-RCP-00007",  "RCP-RCP-000070", "PAY-XRCP-00007/2", "RCP--00008",
        "RCP00009",      "PAYROLL-1",      "RCP-ab12cd34",   "RCP-00010-2",      "RCP",
        "RCP-Zahlung-Ä-RCP-00011",         "PAY-PAY-00001",  "RCP-RCP-00012x",   "RCP 00013"};
    const std::vector<std::string> descriptions = {
        "Receipt RCP-00007 - Invoice INV-1", "RECEIPT rcp-00007", "Receipt P-00007", "Receipt CP-00007",
        "Receipt XRCP-00007", "Receipt RCP-0007", "Receipt RCP-000070", "Receipt RCP-00008", "Receipt P-00008",
        "Receipt RCP00009.", "Receipt P00009", "Payment ROLL-1", "Payment PAYROLL-1", "Payment to staff",
        "Receipt AB12", "Receipt CD34", "Receipt D34", "Receipt RCP-00010", "Receipt RCP-00011", "Receipt Ä-00011",
        "Payment PAY-00001", "Receipt RCP-00012", "Receipt RCP-00013", "Receipt 00013", "Bank charge",
        "Receipt from customer"};

    std::vector<Line> lines;
    ReceiptPaymentExclusion exclusion;
    const auto add = [&](int day, int account, const std::string& reference) {
        lines.push_back({day, account, reference});
        exclusion.add_journal_line(day, account, exclusion.add_reference(reference));
    };
    const auto agree = [&](const char* stage) {
        for (const int day : {20250310, 20250311, -2})
            for (const int account : {0, 1, 2})
                for (const std::string& description : descriptions)
                    EXPECT_EQ(exclusion.is_covered(day, account, description),
                              covered_by_rule(lines, day, account, description))
                        << stage << ": " << description << " on " << day << "/" << account;
    };

    agree("no journals");
    // Each reference alone on a day and account of its own is asked about by every description.
    int day = 20240101;
    for (const std::string& reference : references) {
        add(day, 1, reference);
        for (const std::string& description : descriptions)
            EXPECT_EQ(exclusion.is_covered(day, 1, description), covered_by_rule(lines, day, 1, description))
                << reference << " asked by " << description;
        ++day;
    }
    // All of them on one day and account, among hundreds of others of that day, and then more
    // lines after questions were asked.
    for (const std::string& reference : references)
        add(20250310, 1, reference);
    for (int i = 0; i < 500; ++i)
        add(20250310, 1, "RCP-RCP-" + std::to_string(20000 + i));
    add(20250311, 2, "PAY-PAY-00001");
    add(-2, 0, "RCP-RCP-00007");
    agree("one busy day");
    add(20250311, 1, "RCP-RCP-00007");
    add(20250311, 1, "RCP-ab12cd34");
    agree("lines added after questions");
}
