#pragma once

#include "support/dialog_driver.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class QComboBox;

namespace testing_support {

// Where the purchase page and dialog tests start: a purchase book whose dollar is written "$",
// with a supplier in pounds (`gbp`, SUP001 Acme Supplies) and one in dollars (`usd`, SUP002
// Yankee Parts), the scripted boxes and the modal dialog drivers. A test's own set-up comes
// next, then `open_page()`, so the page loads what it set up.
class PurchasePageFixture : public ::testing::Test {
protected:
    PurchasePageFixture();

    DatabaseService& db() { return book.db(); }
    void open_page() { page = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr); }
    // Picks the entry of the combo box whose data is `id`.
    static void pick(QComboBox* combo, const QVariant& id);

    PurchaseBook book;
    ScriptedUserInteraction ui;
    ModalDialogDrivers dialogs;
    qint64 gbp = 0;
    qint64 usd = 0;
    std::unique_ptr<PurchaseLedgerPage> page;
};

}  // namespace testing_support
