/*
 * Shows a purchase document in a modal preview with the actions that suit its kind, and writes it
 * to PDF. preview() loads the document once, and the view, the buttons and the PDF export all work
 * from copies of that one state. The buttons hand the work back to the ledger context.
 * export_pdf() serves the preview's button as well as callers that name a folder, and reports
 * differently for each.
 */
#include "windows/purchase_ledger/purchase_document_output.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "documents/user_interaction.h"
#include "services/purchase/purchase_documents.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace {

using purchase::DocumentKind;
using purchase::PurchaseDocument;

// The members point at string literals, which last as long as the program, so the struct can be
// returned by value. The texts are decoded as Latin-1 and must stay within that range.
struct PreviewLook {
    const char* title;
    const char* failure;
    int width;
    int height;
};

// The debit note leaves the switch and takes the return at the end, which also gives the function
// a result for a value without a case. A new kind would therefore show the debit note's texts and
// size until it gets its own case.
PreviewLook look_of(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Bill:
        return {"Bill Preview - ", "Failed to preview bill:\n", 1000, 800};
    case DocumentKind::PurchaseOrder:
        return {"Purchase Order Preview - ", "Failed to preview purchase order:\n", 800, 900};
    case DocumentKind::DebitNote:
        break;
    }
    return {"Debit Note Preview - ", "Failed to preview debit note:\n", 800, 900};
}

// The first two texts are used when the user picks the path; the console text is used only when
// saving straight to a folder.
struct PdfTexts {
    const char* dialog_title;
    const char* success;
    const char* console_failure;
};

PdfTexts pdf_texts_of(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Bill:
        return {"Export Bill to PDF", "Bill exported to PDF:\n", "Error generating bill PDF: "};
    case DocumentKind::PurchaseOrder:
        return {"Export Purchase Order to PDF", "Purchase order exported to PDF:\n", "Error generating PO PDF: "};
    case DocumentKind::DebitNote:
        break;
    }
    return {"Export Debit Note to PDF", "Debit note exported to PDF:\n", "Error generating debit note PDF: "};
}

// The view is returned without a parent, so the caller has to place it in a layout or tab that
// takes ownership.
QTextBrowser* document_viewer(const PurchaseDocument& document)
{
    auto* view = new QTextBrowser;
    view->setObjectName(QStringLiteral("purchase_document"));
    // Without this, clicking a link would make the browser load the target in place of the
    // document.
    view->setOpenLinks(false);
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    // Rich text reads no data: addresses; the logo is handed over as a resource.
    if (!document.logo.isNull())
        view->document()->addResource(QTextDocument::ImageResource, QUrl(document_pdf::logo_resource),
                                      document.logo);
    // The HTML is set after the logo has been registered, so that the image can be found when the
    // text is laid out.
    view->setHtml(purchase::purchase_document_html(document));
    return view;
}

QWidget* activity_tab(const QVector<purchase::ActivityRow>& rows)
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* title = new QLabel(QStringLiteral("Financial Activity Log"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(title);
    auto* table = new QTableWidget(0, 4);
    table->setObjectName(QStringLiteral("activity_table"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Date/Time"), QStringLiteral("Activity Type"), QStringLiteral("Description"), QStringLiteral("User")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    if (rows.isEmpty()) {
        // An empty log still gets one row: a grey note across all four columns, with no flags so
        // that it cannot be selected.
        table->setRowCount(1);
        auto* empty = new QTableWidgetItem(QStringLiteral("No activity recorded for this bill."));
        empty->setFlags(Qt::NoItemFlags);
        empty->setForeground(QColor(Qt::gray));
        table->setItem(0, 0, empty);
        table->setSpan(0, 0, 1, 4);
    } else {
        // The rows must exist before the cells are set, as the table does not take items outside
        // its range.
        table->setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            const purchase::ActivityRow& entry = rows.at(row);
            // The order must match the header labels above, because the position in this list
            // becomes the column.
            const QStringList cells = {entry.when, entry.type, entry.description, entry.user};
            for (int column = 0; column < cells.size(); ++column)
                table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
            // Only the activity type in column 1 is coloured. This has to follow the loop above,
            // since the item does not exist before it.
            if (!entry.colour.isEmpty())
                table->item(row, 1)->setForeground(QColor(entry.colour));
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    return tab;
}

// The preview's row of buttons: black bold text on each action's colour. The bill's buttons keep
// their border, the order's and note's have a lighter shade under the pointer.
struct PreviewButtons {
    // The dialog and the row are references, so this struct may be used only while both exist; the
    // button callbacks therefore keep a pointer to the dialog instead of the struct.
    QDialog& dialog;
    QHBoxLayout& row;
    bool bill;

    void add(const QString& text, const QString& colour, const QString& hover, std::function<void()> action) const
    {
        auto* button = new QPushButton(text);
        // Push buttons in a dialog are auto-default, so without this pressing Enter could trigger
        // an action.
        button->setAutoDefault(false);
        // For an order's button in #9b59b6 the result begins "background-color: #9b59b6" and ends
        // "border-radius: 4px; border: none; }"; for a bill the border part is left out. An empty
        // hover colour adds no second rule.
        QString style = QStringLiteral("QPushButton { background-color: %1; color: black; font-weight: bold; "
                                       "padding: 8px 16px; border-radius: 4px;%2 }")
                            .arg(colour, bill ? QString() : QStringLiteral(" border: none;"));
        if (!hover.isEmpty())
            style += QStringLiteral(" QPushButton:hover { background-color: %1; }").arg(hover);
        button->setStyleSheet(style);
        // The dialog is the connection's context, so the callback is dropped when the dialog is
        // destroyed.
        QObject::connect(button, &QPushButton::clicked, &dialog, std::move(action));
        row.addWidget(button);
    }
};

// The callbacks copy the header and, where lines are needed, the whole document. Except for
// deleting and exporting, they close the preview first, so that what the ledger opens next does
// not stand on top of it.
void add_bill_actions(PurchaseLedgerContext* ledger, const PreviewButtons& buttons, const PurchaseDocument& document,
                      qint64 id, const std::function<void()>& export_pdf)
{
    QDialog* preview = &buttons.dialog;
    const Record header = document.header;
    buttons.add(QStringLiteral("✏️ Modify"), QStringLiteral("#f39c12"), QString(), [ledger, preview, header] {
        // accept() only hides the dialog and ends its event loop once control returns; the dialog
        // object still exists while the ledger call below runs.
        preview->accept();
        ledger->show_add_bill_dialog(header, {});
    });
    buttons.add(QStringLiteral("📋 Copy"), QStringLiteral("#16a085"), QString(), [ledger, preview, header, document] {
        preview->accept();
        ledger->copy_bill(header, document.lines);
    });
    buttons.add(QStringLiteral("🧾 Debit Note"), QStringLiteral("#9b59b6"), QString(), [ledger, preview, header] {
        preview->accept();
        ledger->create_debit_note_from_bill(header);
    });
    // Does not close the preview itself: the dialog is handed over, and closing it is left to the
    // ledger.
    buttons.add(QStringLiteral("🗑️ Delete"), QStringLiteral("#e74c3c"), QString(),
                [ledger, preview, id] { ledger->delete_bill_from_preview(id, preview); });
    // Decided once, from the document as loaded; the button does not appear or vanish while the
    // preview is open.
    if (purchase::offers_record_payment(document))
        buttons.add(QStringLiteral("💰 Record Payment"), QStringLiteral("#27ae60"), QString(), [ledger, preview, header] {
            preview->accept();
            ledger->record_payment_for_bill(header);
        });
    // The preview stays open after an export, so another action can follow.
    buttons.add(QStringLiteral("📄 Export PDF"), QStringLiteral("#3498db"), QString(), export_pdf);
}

void add_order_actions(PurchaseLedgerContext* ledger, const PreviewButtons& buttons, const PurchaseDocument& document)
{
    QDialog* preview = &buttons.dialog;
    const Record header = document.header;
    if (purchase::offers_conversion(document))
        buttons.add(QStringLiteral("📋 Convert to Bill"), QStringLiteral("#f39c12"), QStringLiteral("#e67e22"),
                    [ledger, preview, header] {
                        // The order here is the reverse of the bill's buttons: the preview stays
                        // visible during the conversion and closes afterwards, whatever its
                        // outcome, as no result is checked.
                        ledger->convert_po_to_bill(header);
                        preview->accept();
                    });
    buttons.add(QStringLiteral("📧 Email PO"), QStringLiteral("#9b59b6"), QStringLiteral("#8e44ad"),
                [ledger, preview, document] {
                    // The e-mail gets the whole document rather than just the header, hence the
                    // copy in the capture.
                    ledger->send_po_email(document);
                    preview->accept();
                });
}

void add_debit_note_actions(PurchaseLedgerContext* ledger, const PreviewButtons& buttons, const PurchaseDocument& document)
{
    QDialog* preview = &buttons.dialog;
    const Record header = document.header;
    buttons.add(QStringLiteral("📧 Email Debit Note"), QStringLiteral("#9b59b6"), QStringLiteral("#8e44ad"),
                [ledger, preview, document] {
                    ledger->send_debit_note_email(document);
                    preview->accept();
                });
    if (purchase::offers_application(document))
        buttons.add(QStringLiteral("✅ Apply to Bill"), QStringLiteral("#27ae60"), QStringLiteral("#229954"),
                    [ledger, preview, header] {
                        // The preview closes and the debit note list is reloaded once this call
                        // returns, whether or not the note was applied, so the list shows its
                        // current status.
                        ledger->apply_debit_note_to_bill(header);
                        preview->accept();
                        ledger->load_debit_notes();
                    });
}

// The buttons of the document's preview, before its Close; an order's and a note's begin with
// the PDF.
void add_document_actions(PurchaseLedgerContext* ledger, DocumentKind kind, qint64 id, const PreviewButtons& buttons,
                          const PurchaseDocument& document, const std::function<void()>& export_pdf)
{
    // Bills return early because their row is arranged differently: the PDF button comes last and
    // the buttons have no hover colour.
    if (kind == DocumentKind::Bill) {
        add_bill_actions(ledger, buttons, document, id, export_pdf);
        return;
    }
    buttons.add(QStringLiteral("📄 Export PDF"), QStringLiteral("#3498db"), QStringLiteral("#2980b9"), export_pdf);
    if (kind == DocumentKind::PurchaseOrder)
        add_order_actions(ledger, buttons, document);
    else
        add_debit_note_actions(ledger, buttons, document);
}

// A bill shows beside its activity log.
QWidget* bill_view_with_activity(const PurchaseDocument& document, const QVector<purchase::ActivityRow>& activity)
{
    // Each page passes to the tab widget with addTab; the tab widget itself is still without a
    // parent when returned.
    auto* tabs = new QTabWidget;
    tabs->addTab(document_viewer(document), QStringLiteral("Bill Preview"));
    tabs->addTab(activity_tab(activity), QStringLiteral("Activity Log"));
    return tabs;
}

// An order on white and a debit note on black, in a framed page.
QWidget* framed_document_view(DocumentKind kind, const PurchaseDocument& document)
{
    QTextBrowser* view = document_viewer(document);
    view->setStyleSheet(QStringLiteral("QTextBrowser { border: 1px solid #ddd; border-radius: 4px; "
                                       "background: %1; padding: 20px; }")
                            .arg(kind == DocumentKind::DebitNote ? QStringLiteral("black")
                                                                 : QStringLiteral("white")));
    return view;
}

}  // namespace

// Blocks until the preview is closed. A document that is not found gives a warning and no dialog;
// an exception while loading or building gives an error box with the text for that kind.
void PurchaseDocumentOutput::preview(DocumentKind kind, qint64 id)
{
    const PreviewLook look = look_of(kind);
    BasePage* page = &context.page();
    try {
        const std::optional<PurchaseDocument> found = purchase::load_purchase_document(context.database(), kind, id);
        if (!found) {
            user_interaction().warning(page, QStringLiteral("Error"), purchase::document_not_found_text(kind));
            return;
        }
        const PurchaseDocument document = *found;
        // The dialog lives on the stack and owns its widgets, so leaving this block in whatever
        // way destroys them. The callbacks may hold its address because they run while exec() is
        // still active.
        QDialog dialog(page);
        dialog.setObjectName(QStringLiteral("purchase_preview"));
        // A document without a number is titled, for example, "Bill Preview - N/A".
        dialog.setWindowTitle(QString::fromLatin1(look.title) +
                              (document.number.isEmpty() ? QStringLiteral("N/A") : document.number));
        dialog.setModal(true);
        dialog.resize(look.width, look.height);
        auto* layout = new QVBoxLayout(&dialog);
        auto* buttons = new QHBoxLayout;
        const bool bill = kind == DocumentKind::Bill;
        // The empty folder passed to export_pdf makes it ask the user for a path. Its result is
        // ignored here, since it tells the user the outcome itself.
        add_document_actions(&context, kind, id, {dialog, *buttons, bill}, document,
                             [this, document] { export_pdf(document, QString()); });
        // The stretch keeps the actions on the left and pushes Close to the right edge.
        buttons->addStretch();
        auto* close = new QPushButton(QStringLiteral("Close"));
        close->setAutoDefault(false);
        QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
        buttons->addWidget(close);
        layout->addLayout(buttons);

        // The activity log is read from the database only for a bill. The stretch factor of 1
        // gives the view the height that the button row leaves over.
        if (bill)
            layout->addWidget(bill_view_with_activity(document, purchase::bill_activity_rows(context.database(), id)), 1);
        else
            layout->addWidget(framed_document_view(kind, document), 1);
        dialog.exec();
    } catch (const std::exception& error) {
        user_interaction().critical(page, QStringLiteral("Error"), QString::fromLatin1(look.failure) + error_text(error));
    }
}

// Returns the path written, or nothing when the user cancels or the export fails. The caller
// cannot tell these two apart, but a failure has already been reported. A non-empty folder selects
// saving without questions or message boxes.
std::optional<QString> PurchaseDocumentOutput::export_pdf(const PurchaseDocument& document,
                                                          const QString& save_only_folder)
{
    BasePage* page = &context.page();
    const PdfTexts texts = pdf_texts_of(document.kind);
    const QString file_name = purchase::purchase_document_pdf_file_name(document);
    const bool save_only = !save_only_folder.isEmpty();
    QString path;
    if (save_only) {
        // Folder "/tmp/out" and file name "B-7.pdf" give "/tmp/out/B-7.pdf".
        path = QDir(save_only_folder).filePath(file_name);
    } else {
        path = user_interaction().ask_save_path(page, QString::fromLatin1(texts.dialog_title), file_name,
                                                QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
        if (path.isEmpty())
            return std::nullopt;
        // Only a path chosen by the user needs this, as the name may have been typed without an
        // extension.
        path = with_pdf_extension(path);
    }
    try {
        // The writer is passed as a callback that fills the device it is given, so errors from
        // opening the file and from producing the content both end in the handler below.
        document_pdf::save_pdf(path, [&](QIODevice& file) { purchase::write_purchase_document_pdf(document, file); });
    } catch (const std::exception& error) {
        // When saving to a folder the error goes to the console, so that no message box holds up
        // the caller.
        if (save_only)
            console::print(QString::fromLatin1(texts.console_failure) + error_text(error));
        else
            user_interaction().critical(page, QStringLiteral("PDF Export Error"),
                                        QStringLiteral("Failed to export PDF:\n") + error_text(error));
        return std::nullopt;
    }
    // Saving to a folder succeeds silently; the returned path is the caller's only sign of it.
    if (!save_only)
        user_interaction().information(page, QStringLiteral("Success"), QString::fromLatin1(texts.success) + path);
    return path;
}
