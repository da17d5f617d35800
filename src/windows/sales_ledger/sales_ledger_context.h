#pragma once

#include "documents/user_interaction.h"
#include "storage/sqlite_connection.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class BasePage;
class CreditNotesTab;
class DatabaseService;
class EmailService;
class EstimatesTab;
class ExchangeRateService;
class InvoicesTab;
class QDialog;
class QTabWidget;

// What the sales page's work (invoice, receipt, credit-note and estimate actions, the documents'
// output, e-mails, the statement, the CSV exchange) needs of the page. The page implements it;
// the classes doing that work know the page through this alone, so none of them includes the
// page's header. Everything is read at each use: a mode switch hands the page another database
// and services.
class SalesLedgerContext {
public:
    virtual ~SalesLedgerContext() = default;

    // The page as every page is: the widget boxes and dialogs are shown over, ensure_can_modify,
    // current_user_name and announce, and what the shared statement and item-change steps take.
    virtual BasePage& page() = 0;
    virtual DatabaseService& database() = 0;
    virtual EmailService& email() = 0;
    // May be null.
    virtual ExchangeRateService* exchange_rates() = 0;

    // The tabs, and the tab widget whose current tab the toolbar acts on.
    virtual QTabWidget* tab_widget() = 0;
    virtual InvoicesTab& invoices_tab() const = 0;
    virtual EstimatesTab& estimates_tab() const = 0;
    virtual CreditNotesTab& credit_notes_tab() const = 0;

    // The tabs' reloads, the page's own (tests watch them).
    virtual void load_customers() = 0;
    virtual void load_invoices() = 0;
    virtual void load_estimates() = 0;
    virtual void load_credit_notes() = 0;

    virtual void log_document_activity(const QString& document_type, qint64 document_id, const QString& activity_type,
                                       const QString& description, const QString& user_name = QString()) = 0;
    // The ledger page's deletion question and failure box.
    virtual bool confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title,
                                  const std::function<QString()>& question) = 0;
    virtual void show_failure(const QString& action, const std::exception& error) = 0;

    // What a preview, a receipt or a conversion goes on to, by the page's own names.
    virtual void show_add_invoice_dialog(const std::optional<Record>& invoice = std::nullopt) = 0;
    virtual void mark_invoice_as_sent(const Record& invoice) = 0;
    virtual void copy_invoice(const Record& invoice) = 0;
    virtual void delete_invoice_from_preview(qint64 invoice_id, QDialog* dialog) = 0;
    virtual void record_receipt_for_invoice(const Record& invoice) = 0;
    virtual void create_credit_note_from_invoice(const Record& invoice) = 0;
    virtual void convert_estimate_to_invoice(const Record& estimate) = 0;
    virtual bool send_invoice_email(const Record& invoice, const Records& lines, const QString& company_name,
                                    QString* reason = nullptr) = 0;
    virtual void _safe_send_estimate_email(const Record& estimate) = 0;
    virtual void send_credit_note_email(const Record& credit_note) = 0;
    virtual void send_receipt_email(const Record& receipt) = 0;
};
