#pragma once

#include "services/purchase/suppliers.h"
#include "windows/party_dialog.h"

#include <optional>

class DatabaseService;

// "Add Supplier" (no record) or "Edit Supplier" (a supplier record). Collects the fields; the
// page stores them.
class SupplierDialog : public PartyDialog {
    Q_OBJECT
public:
    SupplierDialog(DatabaseService& db, const std::optional<Record>& supplier, QWidget* parent = nullptr);

    purchase::SupplierInput input() const;
};
