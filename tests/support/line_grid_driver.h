#pragma once

#include "support/dialog_driver.h"
#include "widgets/fitted_line_edit.h"
#include "widgets/prefixed_amount_input.h"
#include "windows/trade_ledgers/attachment_field.h"
#include "windows/trade_ledgers/line_grid.h"
#include "windows/trade_ledgers/line_grid_document_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testing_support {

// A line as a user types it into a document dialog: the nominal code picked from the list (a
// code the list lacks leaves the line's as it is), then description, quantity and unit price.
struct TypedLine {
    QString nominal_code;
    QString description;
    QString quantity;
    QString unit_price;
};

// The line grid's cells for a test, which the grid keeps private, and typing lines into it; the
// document dialog's own widgets around the grid, which it keeps private too.
class LineGridDriver {
public:
    explicit LineGridDriver(const LineGrid* grid) : grid_(grid) {}
    explicit LineGridDriver(const LineGrid& grid) : grid_(&grid) {}
    explicit LineGridDriver(const LineGridDocumentDialog& dialog) : grid_(dialog.lines_table) {}

    QComboBox* nominal_code_combo(int row) const { return cells(row).nominal_code; }
    QComboBox* item_combo(int row) const { return cells(row).item; }
    FittedLineEdit* description_input(int row) const { return cells(row).description; }
    // An amount field, or a spin box where the ledger's rules say so.
    QWidget* quantity_cell(int row) const { return cells(row).quantity; }
    // The amount field of a quantity; none where quantities are spin boxes.
    PrefixedAmountInput* quantity_input(int row) const { return qobject_cast<PrefixedAmountInput*>(quantity_cell(row)); }
    // The field a quantity is typed into, whichever kind the cell is.
    QLineEdit* quantity_field(int row) const
    {
        QWidget* cell = quantity_cell(row);
        if (auto* field = qobject_cast<QLineEdit*>(cell))
            return field;
        return cell ? cell->findChild<QLineEdit*>() : nullptr;
    }
    PrefixedAmountInput* unit_price_input(int row) const { return cells(row).unit_price; }
    QLabel* line_total_label(int row) const { return cells(row).line_total; }
    QPushButton* delete_button(int row) const { return cells(row).remove; }

    // The document dialog's grid, "Add Line", totals, OK and its "Reference:" and "Attachment:"
    // rows (none where the form lacks them).
    static LineGrid* lines_table(const LineGridDocumentDialog& dialog) { return dialog.lines_table; }
    static QPushButton* add_line_btn(const LineGridDocumentDialog& dialog) { return dialog.add_line_btn; }
    static QLabel* total_label(const LineGridDocumentDialog& dialog) { return dialog.total_label; }
    static QPushButton* ok_button(const LineGridDocumentDialog& dialog) { return dialog.ok_button; }
    static QLineEdit* reference_input(const LineGridDocumentDialog& dialog) { return dialog.reference_input; }
    static AttachmentField* attachment(const LineGridDocumentDialog& dialog) { return dialog.attachment; }
    static QLineEdit* attachment_input(const LineGridDocumentDialog& dialog) { return dialog.attachment->path_input; }
    static QPushButton* browse_button(const LineGridDocumentDialog& dialog) { return dialog.attachment->browse_button; }
    static QPushButton* clear_attachment_button(const LineGridDocumentDialog& dialog)
    {
        return dialog.attachment->clear_button;
    }

    // Types `line` into the grid's row.
    void type_line(int row, const TypedLine& line) const
    {
        QComboBox* nominal = nominal_code_combo(row);
        const int index = nominal->findData(line.nominal_code);
        if (index > 0)
            nominal->setCurrentIndex(index);
        QTest::keyClicks(description_input(row), line.description);
        retype(quantity_field(row), line.quantity);
        retype(unit_price_input(row), line.unit_price);
    }

    // Clicks the dialog's "Add Line" while it has fewer rows than `lines`, then types one line a row.
    static void type_lines(LineGridDocumentDialog& dialog, const QVector<TypedLine>& lines)
    {
        while (dialog.lines_table->rowCount() < lines.size())
            click(dialog.add_line_btn);
        const LineGridDriver grid(dialog);
        for (int row = 0; row < lines.size(); ++row)
            grid.type_line(row, lines[row]);
    }

private:
    LineGrid::Cells cells(int row) const { return grid_->_cells(row); }

    const LineGrid* grid_;
};

}  // namespace testing_support
