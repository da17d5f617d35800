#include "windows/sales_ledger/sales_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/email_service.h"
#include "net/exchange_rate_service.h"
#include "storage/database.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/customers_tab.h"
#include "windows/sales_ledger/debtors_reports_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/trade_ledgers/archive_tabs.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

SalesLedgerPage::SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : TradeLedgerPage(std::move(db_service), parent_window)
{
    email_service = std::make_unique<EmailService>(*db);
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
    init_ui();
    try {
        load_customers();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading customers: ") + error_text(error));
    }
}

SalesLedgerPage::~SalesLedgerPage() = default;

void SalesLedgerPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // The services refer to the database they were made on: they go before that one can.
    email_service.reset();
    exchange_rate_service.reset();
    BasePage::set_database(std::move(new_db));
    email_service = std::make_unique<EmailService>(*db);
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
}

void SalesLedgerPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title_column = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Sales Ledger"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    title_column->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("💡 Keyboard shortcuts: Ctrl+Click or Shift+Click to select multiple items"));
    hint->setStyleSheet(QStringLiteral("font-size: 10px; font-style: italic; color: #7f8c8d;"));
    title_column->addWidget(hint);
    header->addLayout(title_column);
    header->addStretch();

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(5);
    auto toolbar_button = [&](const QString& text, const QString& tip, void (SalesLedgerPage::*slot)()) {
        auto* button = new QPushButton(text);
        button->setToolTip(tip);
        button->setMinimumHeight(32);
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        toolbar->addWidget(button);
        return button;
    };
    import_btn = toolbar_button(QStringLiteral("📥 Import CSV"), QStringLiteral("Import data from CSV"),
                                &SalesLedgerPage::import_csv);
    export_btn = toolbar_button(QStringLiteral("📤 Export CSV"), QStringLiteral("Export data to CSV"),
                                &SalesLedgerPage::export_csv);
    export_pdf_btn = toolbar_button(QStringLiteral("📄 Export PDF"), QStringLiteral("Export to PDF"),
                                    &SalesLedgerPage::export_pdf);
    sample_btn = toolbar_button(QStringLiteral("📋 Sample CSV"), QStringLiteral("Download sample CSV template"),
                                &SalesLedgerPage::download_sample_csv);
    header->addLayout(toolbar);
    layout->addLayout(header);

    customers = new CustomersTab(*this);
    invoices = new InvoicesTab(*this);
    estimates = new EstimatesTab(*this);
    credit_notes = new CreditNotesTab(*this);
    archives = new ArchivesTab(*this, sales_archive_tabs());
    deleted_items = new DeletedItemsTab(*this, sales_archive_tabs());
    reports = new DebtorsReportsTab(*this);
    _connect_tabs();

    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideRight);
    tabs->addTab(customers, QStringLiteral("Customers"));
    tabs->addTab(invoices, QStringLiteral("Invoices"));
    tabs->addTab(estimates, QStringLiteral("Estimates"));
    tabs->addTab(credit_notes, QStringLiteral("Credit Notes"));
    tabs->addTab(archives, QStringLiteral("Archives"));
    tabs->addTab(deleted_items, QStringLiteral("Deleted Items"));
    tabs->addTab(reports, QStringLiteral("Reports"));
    // Connected once the tabs are in, so building loads nothing but what the constructor asks.
    connect(tabs, &QTabWidget::currentChanged, this, &SalesLedgerPage::on_tab_changed);
    layout->addWidget(tabs);
}

void SalesLedgerPage::_connect_tabs()
{
    connect(customers, &CustomersTab::statement_requested, this,
            [this](const Record& customer) { show_customer_statement(customer); });
    connect(customers, &CustomersTab::payment_requested, this, &SalesLedgerPage::record_customer_payment);
    connect(customers, &CustomersTab::rows_shown, this, [this](bool any) {
        export_btn->setEnabled(any);
        export_pdf_btn->setEnabled(any);
    });

    connect(invoices, &InvoicesTab::add_requested, this, [this] { show_add_invoice_dialog(); });
    connect(invoices, &InvoicesTab::preview_requested, this, &SalesLedgerPage::preview_invoice_by_id);
    connect(invoices, &InvoicesTab::mark_as_sent_requested, this, &SalesLedgerPage::mark_invoice_as_sent);
    connect(invoices, &InvoicesTab::bulk_action_requested, this, [this](const QString& action) {
        if (action == QLatin1String("delete"))
            bulk_delete_invoices();
        else if (action == QLatin1String("receipt"))
            bulk_record_receipt();
        else if (action == QLatin1String("mark_sent"))
            bulk_mark_as_sent();
    });

    connect(estimates, &EstimatesTab::convert_requested, this, &SalesLedgerPage::convert_estimate_to_invoice);
    connect(estimates, &EstimatesTab::preview_requested, this, &SalesLedgerPage::preview_estimate);
    connect(estimates, &EstimatesTab::delete_requested, this, &SalesLedgerPage::delete_estimate);
    connect(estimates, &EstimatesTab::estimates_changed, this, [this] { load_estimates(); });

    connect(credit_notes, &CreditNotesTab::add_requested, this, [this] { show_add_credit_note_dialog(); });
    connect(credit_notes, &CreditNotesTab::edit_requested, this,
            [this](const Record& credit_note) { show_add_credit_note_dialog(credit_note); });
    connect(credit_notes, &CreditNotesTab::preview_requested, this, &SalesLedgerPage::preview_credit_note);
    connect(credit_notes, &CreditNotesTab::apply_requested, this, &SalesLedgerPage::apply_credit_note_to_invoice);
    connect(credit_notes, &CreditNotesTab::reverse_requested, this, &SalesLedgerPage::reverse_credit_note);

    connect(archives, &ArchivesTab::document_unarchived, this, [this] {
        load_archives();
        load_invoices();
    });
    connect(deleted_items, &DeletedItemsTab::order_restored, this, [this] { load_estimates(); });
    connect(deleted_items, &DeletedItemsTab::note_restored, this, [this] { load_credit_notes(); });
}

void SalesLedgerPage::load_customers() { customers->load_customers(); }

void SalesLedgerPage::load_invoices() { invoices->load_invoices(); }

void SalesLedgerPage::load_estimates() { estimates->load_estimates(); }

void SalesLedgerPage::load_credit_notes() { credit_notes->load_credit_notes(); }

void SalesLedgerPage::load_archives() { archives->load_archives(); }

void SalesLedgerPage::load_deleted_items() { deleted_items->load_deleted_items(); }

void SalesLedgerPage::on_tab_changed(int index)
{
    // A signal handler: a failing load is shown here rather than escaping into Qt.
    try {
        _load_tab(index);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to load ") + tabs->tabText(index) + QStringLiteral(":\n") +
                                        error_text(error));
    }
}

void SalesLedgerPage::_load_tab(int index)
{
    QWidget* tab = tabs->widget(index);
    auto reload = [](QTableWidget* table, const std::function<void()>& load) {
        table->setRowCount(0);
        table->clearContents();
        load();
    };
    if (tab == customers)
        load_customers();
    else if (tab == invoices)
        load_invoices();
    else if (tab == estimates)
        reload(estimates->estimates_table, [this] { load_estimates(); });
    else if (tab == credit_notes)
        reload(credit_notes->credit_notes_table, [this] { load_credit_notes(); });
    else if (tab == archives)
        reload(archives->archives_table, [this] { load_archives(); });
    else if (tab == deleted_items)
        reload(deleted_items->deleted_table, [this] { load_deleted_items(); });
    else if (tab == reports)
        reports->load();
}

void SalesLedgerPage::refresh()
{
    if (tabs)
        _load_tab(tabs->currentIndex());
}
