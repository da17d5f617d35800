/*
 * Fills the book in the constructor, which GoogleTest runs anew for each test, before the test
 * body.
 */
#include "support/purchase_page_fixture.h"

#include "storage/database.h"

#include <QComboBox>

namespace testing_support {

PurchasePageFixture::PurchasePageFixture()
{
    db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));
    gbp = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
    usd = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Yankee Parts"), QStringLiteral("USD"));
}

// An id the combo lacks makes findData return -1, which clears the selection.
void PurchasePageFixture::pick(QComboBox* combo, const QVariant& id) { combo->setCurrentIndex(combo->findData(id)); }

}  // namespace testing_support
