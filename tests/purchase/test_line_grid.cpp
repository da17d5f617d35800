/*
 * Runs one set of checks over a sales credit note and a purchase debit note, which share a line
 * grid class, to pin where their grids differ and where they agree. Each pass opens a dialog,
 * reads its headers, quantity cell and item list, types a nominal code that is not listed, and
 * then fills three rows to check the total. The dialog is destroyed at the end of its pass, before
 * the next one opens.
 */
#include "storage/database.h"
#include "support/dialog_driver.h"
#include "support/purchase_book.h"
#include "support/line_grid_driver.h"
#include "widgets/prefixed_amount_input.h"
#include "windows/purchase_ledger/debit_note_dialog.h"
#include "windows/sales_ledger/credit_note_dialog.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QComboBox>
#include <QDoubleSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testing_support::LineGridDriver;
using testing_support::PurchaseBook;

namespace {

// The one line grid keeps what differs between the ledgers' documents: pinned here on a credit
// note (sales) and a debit note (purchase) opened on the same book.
TEST(LineGridTest, EachLedgerKeepsItsOwnGrid)
{
    PurchaseBook book;
    DatabaseService& db = book.db();
    const qint64 old = book.add_item(QStringLiteral("W0"), QStringLiteral("Old widget"), QStringLiteral("Product"), 5.0,
                                     PurchaseBook::sales());
    // The item is switched off before either dialog opens, so both build their item lists from the
    // same book.
    db.execute(QStringLiteral("UPDATE inventory_items SET is_active = 0 WHERE id = ?"), {old});

    const struct {
        const char* ledger;
        // Held as a function so that each dialog is built inside the loop, on the prepared book.
        std::function<std::unique_ptr<LineGridDocumentDialog>()> open;
        const char* nominal_header;
        const char* quantity_header;
        bool spin_box;
        const char* typed_unlisted_code;  // what the save gets for "9999" typed
        bool offers_inactive_items;
    } cases[] = {
        {"sales",
         [&db] { return std::make_unique<CreditNoteDialog>(db, std::nullopt, std::nullopt, QStringLiteral("System")); },
         "N/C", "Qty", false, "9999", true},
        {"purchase", [&db] { return std::make_unique<DebitNoteDialog>(db, std::nullopt, std::nullopt); },
         "Nominal Code", "Quantity", true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ledger);
        const std::unique_ptr<LineGridDocumentDialog> dialog = c.open();
        LineGrid* grid = LineGridDriver::lines_table(*dialog);
        EXPECT_EQ(grid->horizontalHeaderItem(LineGrid::NominalCode)->text(), QString::fromUtf8(c.nominal_header));
        EXPECT_EQ(grid->horizontalHeaderItem(LineGrid::Quantity)->text(), QString::fromUtf8(c.quantity_header));
        // The cast gives null when the cell is not a spin box, which is the expected result for
        // sales.
        EXPECT_EQ(qobject_cast<QDoubleSpinBox*>(LineGridDriver(grid).quantity_cell(0)) != nullptr, c.spin_box);
        // findText gives -1 for a missing item, and index 0 does not count as offered either, so
        // the item has to come after the first entry.
        EXPECT_EQ(LineGridDriver(grid).item_combo(0)->findText(QStringLiteral("W0 - Old widget"), Qt::MatchContains) > 0,
                  c.offers_inactive_items);

        LineGridDriver(grid).nominal_code_combo(0)->setEditText(QStringLiteral("9999"));
        EXPECT_EQ(grid->lines().value(0).account_code, QString::fromUtf8(c.typed_unlisted_code));

        // Both ledgers' notes round each line to pennies before summing, as their saves do.
        while (grid->rowCount() < 3)
            grid->add_line();
        for (int row = 0; row < 3; ++row) {
            if (auto* spin = qobject_cast<QDoubleSpinBox*>(LineGridDriver(grid).quantity_cell(row)))
                spin->setValue(0.5);
            else
                testing_support::retype(qobject_cast<QLineEdit*>(LineGridDriver(grid).quantity_cell(row)), QStringLiteral("0.5"));
            testing_support::retype(LineGridDriver(grid).unit_price_input(row), QStringLiteral("0.01"));
        }
        // Each line is 0.5 x 0.01 = 0.005, which rounds to 0.01, and three lines make 0.03.
        // Summing first would give 0.015, which cannot round to 0.03 pounds.
        EXPECT_DOUBLE_EQ(grid->total(), 0.03);
    }
}

}  // namespace
