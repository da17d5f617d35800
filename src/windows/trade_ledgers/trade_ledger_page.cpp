/*
 * Builds the frame that both ledger pages share: header and toolbar, tab widget, the services on
 * the database, and the dialogs around loading and deleting. `_build_header` has to run before
 * `_add_tabs`, which puts the tabs into the layout it returned and switches the export buttons it
 * made. From then on a change of tab goes through `on_tab_changed` to the derived page's
 * `_load_tab`, and an exception from there ends in a message box. What differs between sales and
 * purchases comes from the two descriptions and the derived page's overrides.
 */
#include "windows/trade_ledgers/trade_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "ledger/document_activity_log.h"
#include "net/email_service.h"
#include "net/exchange_rate_service.h"
#include "services/trade_ledgers/trade_ledger.h"
#include "storage/database.h"
#include "widgets/flow_layout.h"
#include "windows/trade_ledgers/archive_tabs.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"
#include "windows/trade_ledgers/party_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Built at the first call and kept until the program ends. The page stores only a reference to its
// description, so the object has to outlive every page made with it.
const TradeLedgerPageDescription& sales_ledger_page_description()
{
    // Filled by position, so the values must follow the order of the struct's fields; the last two
    // are the toolbar spacing of 5 and the least button height of 32.
    static const TradeLedgerPageDescription description{
        trade::sales_ledger(),
        sales_archive_tabs(),
        QStringLiteral("Sales Ledger"),
        QStringLiteral("💡 Keyboard shortcuts: Ctrl+Click or Shift+Click to select multiple items"),
        5,
        32,
    };
    return description;
}

const TradeLedgerPageDescription& purchase_ledger_page_description()
{
    // The empty hint leaves out the label under the title, -1 is handed to the toolbar as its
    // spacing, and 0 skips setting a least height.
    static const TradeLedgerPageDescription description{
        trade::purchase_ledger(), purchase_archive_tabs(), QStringLiteral("Purchase Ledger"), QString(), -1, 0,
    };
    return description;
}

// Makes no widgets: `tabs`, `archives` and `deleted_items` stay null until `_add_tabs` has run, so
// the methods that use them, the reload registered here included, need that done first.
TradeLedgerPage::TradeLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window,
                                 const TradeLedgerPageDescription& description)
    : BasePage(std::move(db_service), parent_window), description(description)
{
    // The developer tools' switch shows or hides the delete buttons of deleted items.
    reload_on({BookChange::settings}, [this] { load_deleted_items(); });
    // `db_service` was moved into the base class and is empty by now, so both services are made
    // from the base's `db`.
    email_service = std::make_unique<EmailService>(*db);
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
}

// Defined here because the header only forward-declares the service classes, and `unique_ptr`
// needs their full types to delete them.
TradeLedgerPage::~TradeLedgerPage() = default;

// Replaces both service objects, so a pointer or reference to either one taken before the call
// must not be used after it.
void TradeLedgerPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // The services refer to the database they were made on: they go before that one can.
    email_service.reset();
    exchange_rate_service.reset();
    // `new_db` is moved from here; the services below have to read `db`, which the base class has
    // just set.
    BasePage::set_database(std::move(new_db));
    email_service = std::make_unique<EmailService>(*db);
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
}

QVBoxLayout* TradeLedgerPage::_build_header()
{
    // Passing `this` installs the layout on the page. A widget takes only one layout, so this
    // method can run once for each page.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title_column = new QVBoxLayout;
    auto* title = new QLabel(description.title);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    title_column->addWidget(title);
    if (!description.hint.isEmpty()) {
        auto* hint = new QLabel(description.hint);
        hint->setStyleSheet(QStringLiteral("font-size: 10px; font-style: italic; color: #7f8c8d;"));
        title_column->addWidget(hint);
    }
    header->addLayout(title_column);

    // The buttons take the width left, aligned right, and wrap onto a second row rather than
    // squeeze the title or themselves.
    auto* toolbar = new FlowLayout;
    toolbar->setSpacing(description.toolbar_spacing);
    // The slots are pure virtual in this class, and calling through the member pointer still
    // reaches the derived page's override. The inner lambda copies `slot` because it runs on
    // clicks long after this method has returned.
    auto toolbar_button = [&](const QString& text, const QString& tip, void (TradeLedgerPage::*slot)()) {
        auto* button = new QPushButton(text);
        button->setToolTip(tip);
        if (description.toolbar_button_height > 0)
            button->setMinimumHeight(description.toolbar_button_height);
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        toolbar->addWidget(button);
        return button;
    };
    import_btn = toolbar_button(QStringLiteral("📥 Import CSV"), QStringLiteral("Import data from CSV"),
                                &TradeLedgerPage::import_csv);
    export_btn = toolbar_button(QStringLiteral("📤 Export CSV"), QStringLiteral("Export data to CSV"),
                                &TradeLedgerPage::export_csv);
    export_pdf_btn = toolbar_button(QStringLiteral("📄 Export PDF"), QStringLiteral("Export to PDF"),
                                    &TradeLedgerPage::export_pdf);
    sample_btn = toolbar_button(QStringLiteral("📋 Sample CSV"), QStringLiteral("Download sample CSV template"),
                                &TradeLedgerPage::download_sample_csv);
    // The stretch of 1, against none for the title column, is what gives the toolbar the spare
    // width.
    header->addLayout(toolbar, 1);
    layout->addLayout(header);
    return layout;
}

// The order of the `addTab` calls fixes the indexes that `_load_tab` receives: party 0, documents
// 1, orders 2, notes 3, archives 4, deleted items 5, reports 6. Moving a tab means changing the
// derived pages' handling too.
void TradeLedgerPage::_add_tabs(QVBoxLayout* layout, PartyTab* party, QWidget* documents, QWidget* orders,
                                QWidget* notes, QWidget* reports)
{
    archives = new ArchivesTab(*this, description.archive_tabs);
    deleted_items = new DeletedItemsTab(*this, description.archive_tabs);
    connect(party, &PartyTab::rows_shown, this, [this](bool any) {
        export_btn->setEnabled(any);
        export_pdf_btn->setEnabled(any);
    });

    const trade::TradeLedger& ledger = description.ledger;
    // Tab titles are the noun plus "s", as in "Invoice" and "Invoices". The CSV exchange finds its
    // tab by this text, so its titles must match these.
    const QString plural = QStringLiteral("s");
    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideRight);
    tabs->addTab(party, ledger.party_plural);
    tabs->addTab(documents, ledger.document.noun + plural);
    tabs->addTab(orders, ledger.order.noun + plural);
    tabs->addTab(notes, ledger.note.noun + plural);
    tabs->addTab(archives, QStringLiteral("Archives"));
    tabs->addTab(deleted_items, QStringLiteral("Deleted Items"));
    tabs->addTab(reports, QStringLiteral("Reports"));
    // Connected once the tabs are in, so building loads nothing but what the constructor asks.
    connect(tabs, &QTabWidget::currentChanged, this, &TradeLedgerPage::on_tab_changed);
    layout->addWidget(tabs);
}

// The list's loading comes in as a callable so that it runs inside this `try`. Only exceptions
// derived from `std::exception` are held back.
void TradeLedgerPage::_load_party_list(const std::function<void()>& load)
{
    try {
        load();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading ") + description.ledger.party_plural.toLower() +
                       QStringLiteral(": ") + error_text(error));
    }
}

int TradeLedgerPage::current_tab() const { return tabs->currentIndex(); }

// Qt signals a change only when the index differs, so asking for the tab already showing loads
// nothing.
void TradeLedgerPage::show_tab(int index) { tabs->setCurrentIndex(index); }

void TradeLedgerPage::on_tab_changed(int index)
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

// `question` is a callable so that the work of wording it is spared when there is a refusal.
// Nothing is caught here, so the caller needs its own `try`.
bool TradeLedgerPage::_confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title,
                                        const std::function<QString()>& question)
{
    if (refusal) {
        show_user_message(this, *refusal);
        return false;
    }
    return user_interaction().ask_yes_no(this, title, question());
}

bool TradeLedgerPage::_confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title,
                                        const QString& question)
{
    // The lambda can hold `question` by reference because it is called before this method returns.
    return _confirm_deletion(refusal, title, [&question] { return question; });
}

// `action` continues the sentence: "delete the invoice" gives "Failed to delete the invoice:" with
// the error on the next line.
void TradeLedgerPage::_show_failure(const QString& action, const std::exception& error)
{
    user_interaction().critical(this, QStringLiteral("Error"),
                                QStringLiteral("Failed to ") + action + QStringLiteral(":\n") + error_text(error));
}

void TradeLedgerPage::load_archives() { archives->load_archives(); }

void TradeLedgerPage::load_deleted_items() { deleted_items->load_deleted_items(); }

// The leading `::` picks the free function over this method of the same name. The `description`
// parameter hides the page's member here, so the text logged is the caller's.
void TradeLedgerPage::log_document_activity(const QString& document_type, qint64 document_id,
                                            const QString& activity_type, const QString& description,
                                            const QString& user_name)
{
    ::log_document_activity(*db, document_type, document_id, activity_type, description,
                            user_name.isEmpty() ? current_user_name() : user_name);
}

Records TradeLedgerPage::get_document_activity_log(const QString& document_type, qint64 document_id)
{
    return ::get_document_activity_log(*db, document_type, document_id);
}
