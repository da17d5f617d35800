/*
 * Lists the suppliers in a searchable table and lets the user add, edit and delete them. The full
 * list is read into all_suppliers, and the table is rebuilt from that list whenever the search
 * text changes, without reading the suppliers again. Adding, editing and deleting go through the
 * purchase services and then reload the list, which refills the table. Statement and payment
 * clicks are passed on as signals carrying the supplier. Reserved suppliers have their edit and
 * delete buttons disabled unless the database allows the change.
 */
#include "windows/purchase_ledger/suppliers_tab.h"

#include "services/purchase/suppliers.h"
#include "services/sales/customers.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/supplier_dialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

SuppliersTab::SuppliersTab(BasePage& page) : page(page)
{
    QVBoxLayout* layout = tab_layout(this);
    // The lambda drops the button's checked argument and calls with no supplier, which makes the
    // dialog add a new one.
    connect(add_button_row(layout, QStringLiteral("Add Supplier")), &QPushButton::clicked, this,
            [this] { show_add_supplier_dialog(); });
    supplier_search_input = search_row(layout, QStringLiteral("Search by code, name, email, or phone..."));
    // Filtering runs on each change of the text, so the table follows the typing.
    connect(supplier_search_input, &QLineEdit::textChanged, this, [this] { filter_suppliers(); });
    suppliers_table = new QTableWidget;
    // Six text columns, 0 to 5, and the button cell in column 6; filter_suppliers relies on these
    // positions.
    suppliers_table->setColumnCount(7);
    suppliers_table->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name"),
                                                QStringLiteral("Contact"), QStringLiteral("Email"),
                                                QStringLiteral("Phone"), QStringLiteral("Currency"),
                                                QStringLiteral("Actions")});
    suppliers_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be typed into; changes go through the dialog so that they reach the database.
    suppliers_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    suppliers_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(suppliers_table);
}

void SuppliersTab::load_suppliers()
{
    // Must come before the filter, which reads this cached list and not the supplier table.
    all_suppliers = purchase::load_suppliers(*page.db);
    filter_suppliers();
}

void SuppliersTab::filter_suppliers()
{
    const Records shown = sales::parties_matching(all_suppliers, supplier_search_input->text());
    // Read once per refill, as the answer is the same for all rows; a row is locked only if its
    // code is reserved as well.
    const bool locked = !purchase::reserved_supplier_edit_allowed(*page.db);
    // Repainting is held back while the rows are rebuilt and switched on again after the resizing,
    // so half-filled states are not drawn.
    suppliers_table->setUpdatesEnabled(false);
    // Going through zero drops the old items and button cells, so no button is left bound to a
    // supplier from the previous filling.
    suppliers_table->setRowCount(0);
    suppliers_table->setRowCount(shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        const Record& supplier = shown.at(row);
        // The order must match the first six header labels, because the position in this array is
        // the column number.
        static const char* const columns[] = {"code", "name", "contact_name", "email", "phone", "currency"};
        // The table takes ownership of the items; a field missing from the record shows as an
        // empty cell.
        for (int column = 0; column < 6; ++column)
            suppliers_table->setItem(
                row, column, new QTableWidgetItem(supplier.value(QLatin1String(columns[column])).toString()));
        const bool reserved = purchase::is_reserved_supplier_code(supplier.value(QStringLiteral("code")).toString());
        suppliers_table->setCellWidget(row, 6, _supplier_actions(supplier, reserved && locked));
    }
    suppliers_table->resizeColumnsToContents();
    suppliers_table->resizeRowsToContents();
    suppliers_table->setUpdatesEnabled(true);
    // Tells listeners whether the current search leaves anything to show: false both for an empty
    // register and for a search without a match.
    emit rows_shown(!shown.isEmpty());
}

QWidget* SuppliersTab::_supplier_actions(const Record& supplier, bool locked)
{
    QPushButton* statement = make_action_button(QStringLiteral("Statement"), QStringLiteral("#9b59b6"));
    QPushButton* payment = make_action_button(QStringLiteral("Payment"), QStringLiteral("#27ae60"));
    QPushButton* edit = make_action_button(QStringLiteral("Edit"));
    QPushButton* remove = make_action_button(QStringLiteral("Delete"), QStringLiteral("#e74c3c"));
    // The record is captured by value, because the reference passed in points into a list that is
    // gone once filter_suppliers returns.
    connect(statement, &QPushButton::clicked, this, [this, supplier] { emit statement_requested(supplier); });
    connect(payment, &QPushButton::clicked, this, [this, supplier] { emit payment_requested(supplier); });
    connect(edit, &QPushButton::clicked, this, [this, supplier] { edit_supplier(supplier); });
    // Deleting needs just the id, so the lambda keeps that and not the whole record.
    const qint64 id = supplier.value(QStringLiteral("id")).toLongLong();
    connect(remove, &QPushButton::clicked, this, [this, id] { delete_supplier(id); });
    // Statement and payment stay usable on a locked supplier; the grey style replaces the buttons'
    // own colours, so they look disabled too.
    if (locked) {
        for (QPushButton* button : {edit, remove}) {
            button->setEnabled(false);
            button->setStyleSheet(QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; "
                                                 "background-color: #ccc; color: #888; }"));
        }
        edit->setToolTip(QStringLiteral("Enable in Developer Tools > System Info to edit"));
        remove->setToolTip(QStringLiteral("Enable in Developer Tools > System Info to delete"));
    }
    return action_cell({statement, payment, edit, remove});
}

// Serves both adding and editing: a supplier given here fills the dialog and leads to an update by
// its id, none leads to an insert.
void SuppliersTab::show_add_supplier_dialog(const std::optional<Record>& supplier)
{
    // Checked before the dialog opens, so nobody fills in a form that could not be saved.
    if (!page.ensure_can_modify())
        return;
    try {
        SupplierDialog dialog(*page.db, supplier, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const purchase::SupplierInput input = dialog.input();
        if (supplier) {
            const purchase::SupplierWriteResult result =
                purchase::update_supplier(*page.db, supplier->value(QStringLiteral("id")).toLongLong(), input);
            // Three outcomes: saved, refused with a message of its own, or failed with an error
            // text. An exception takes the handler below instead.
            if (result.ok)
                user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Supplier updated!"));
            else if (result.refusal)
                show_user_message(this, *result.refusal);
            else
                user_interaction().warning(this, QStringLiteral("Error"),
                                           QStringLiteral("Failed to update supplier:\n") + result.error);
        } else {
            const purchase::SupplierWriteResult result = purchase::add_supplier(*page.db, input);
            if (result.ok)
                user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Supplier added!"));
            else if (result.refusal)
                show_user_message(this, *result.refusal);
            else
                user_interaction().warning(this, QStringLiteral("Error"),
                                           QStringLiteral("Failed to add supplier:\n") + result.error);
        }
        // Reached after a refused or failed write too, so the table shows what the database holds;
        // a cancelled dialog returns earlier and reloads nothing.
        load_suppliers();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
    }
}

void SuppliersTab::edit_supplier(const Record& supplier)
{
    // Asked again at the click, because the button's state dates from the last refill and the
    // setting may have changed since.
    if (purchase::is_reserved_supplier_code(supplier.value(QStringLiteral("code")).toString()) &&
        !purchase::reserved_supplier_edit_allowed(*page.db)) {
        user_interaction().warning(this, QStringLiteral("Cannot Edit"), purchase::reserved_supplier_locked_text);
        return;
    }
    show_add_supplier_dialog(supplier);
}

void SuppliersTab::delete_supplier(qint64 supplier_id)
{
    if (!page.ensure_can_modify())
        return;
    try {
        // A non-empty text is the reason the supplier may not go, and it is checked first so that
        // the user is not asked to confirm a deletion that would be refused.
        const QString refusal = purchase::supplier_deletion_refusal(*page.db, supplier_id);
        if (!refusal.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Cannot Delete"), refusal);
            return;
        }
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Supplier"),
                                           QStringLiteral("Are you sure you want to delete this supplier?")))
            return;
        purchase::delete_supplier(*page.db, supplier_id);
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Supplier deleted!"));
        // The row is still in the cached list until this reload, so filtering alone would show it
        // again.
        load_suppliers();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete supplier:\n") + error_text(error));
    }
}
