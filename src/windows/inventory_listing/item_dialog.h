#pragma once

#include "services/inventory/items.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace testing_support {
class ItemDialogDriver;
}

// "Add Product" / "Edit Product" (and the same for services): code, name, description, unit
// price and the income account. The dialog only collects the form: the page checks and writes it.
class ItemDialog : public QDialog {
    Q_OBJECT
public:
    ItemDialog(inventory::ItemKind kind, const QVector<inventory::AccountChoice>& accounts,
               const std::optional<inventory::Item>& item, QWidget* parent = nullptr);

    inventory::ItemForm form() const;

private:
    friend class testing_support::ItemDialogDriver;

    QLineEdit* code_input = nullptr;
    QLineEdit* name_input = nullptr;
    QPlainTextEdit* description_input = nullptr;
    QLineEdit* price_input = nullptr;
    QComboBox* account_combo = nullptr;
};
