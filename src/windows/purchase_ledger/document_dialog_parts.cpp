#include "windows/purchase_ledger/document_dialog_parts.h"

#include "widgets/entry_fields.h"
#include "windows/purchase_ledger/purchase_line_grid.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QComboBox* create_supplier_combo(const QVector<purchase::SupplierChoice>& suppliers)
{
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("-- Select Supplier --"));
    for (const purchase::SupplierChoice& supplier : suppliers)
        combo->addItem(supplier.code + QStringLiteral(" - ") + supplier.name, supplier.id);
    make_searchable_combo(combo);
    return combo;
}

QString picked_supplier_currency(const QComboBox* combo, const QVector<purchase::SupplierChoice>& suppliers,
                                 const QString& fallback)
{
    if (combo->currentIndex() <= 0)
        return fallback;
    const qint64 id = combo->currentData().toLongLong();
    for (const purchase::SupplierChoice& supplier : suppliers) {
        if (supplier.id == id)
            return supplier.currency;
    }
    return fallback;
}

PurchaseLinesSection add_purchase_lines_section(QDialog* dialog, QVBoxLayout* layout, DatabaseService& db,
                                                const QString& title)
{
    PurchaseLinesSection section;
    auto* lines_title = new QLabel(title);
    lines_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(lines_title);
    section.grid = new PurchaseLineGrid(db);
    layout->addWidget(section.grid);

    section.add_line_btn = new QPushButton(QStringLiteral("Add Line"));
    section.add_line_btn->setAutoDefault(false);
    PurchaseLineGrid* grid = section.grid;
    QObject::connect(section.add_line_btn, &QPushButton::clicked, grid, [grid] { grid->add_line(); });
    layout->addWidget(section.add_line_btn, 0, Qt::AlignLeft);

    section.total_label = new QLabel;
    section.total_label->setTextFormat(Qt::PlainText);
    section.total_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(section.total_label);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    section.ok_button = buttons->button(QDialogButtonBox::Ok);
    // accept is virtual: each dialog's own check and save runs.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return section;
}
