#pragma once

#include "documents/user_interaction.h"
#include "storage/sqlite_connection.h"
#include "windows/base_page.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ArchivesTab;
class DeletedItemsTab;
class EmailService;
class ExchangeRateService;
class PartyTab;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
struct ArchiveTabsLedger;
namespace testing_support {
class TradeLedgerPageDriver;
}
namespace trade {
struct TradeLedger;
}

// How a ledger page's head looks. The sales page carries a hint under its title and a toolbar of
// taller, closer buttons; the purchase page's buttons sit in its header as they are.
struct TradeLedgerPageDescription {
    const trade::TradeLedger& ledger;
    const ArchiveTabsLedger& archive_tabs;
    QString title;                  // "Sales Ledger"
    QString hint;                   // under the title; empty for none
    int toolbar_spacing = -1;       // -1: the header's spacing
    int toolbar_button_height = 0;  // the buttons' least height; 0 for their own
};
const TradeLedgerPageDescription& sales_ledger_page_description();
const TradeLedgerPageDescription& purchase_ledger_page_description();

// What the sales and purchase pages have alike as pages: the header with its title and the four
// CSV and PDF buttons, the tab widget whose tabs load when shown, the Archives and Deleted Items
// tabs (one class for both ledgers), the e-mail and exchange-rate services on the page's database
// and the door to the document activity log. Each page builds its own party, document, order,
// note and reports tabs and says what showing each loads (`_load_tab`).
class TradeLedgerPage : public BasePage {
    Q_OBJECT
public:
    // Makes the e-mail and exchange-rate services on the page's database.
    TradeLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window,
                    const TradeLedgerPageDescription& description);
    ~TradeLedgerPage() override;

    // Makes the e-mail and exchange-rate services anew on the new database.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;
    // Loads what the tab of that index shows; a failure is shown as "Failed to load {tab}".
    void on_tab_changed(int index);

    ArchivesTab& archives_tab() const { return *archives; }
    DeletedItemsTab& deleted_items_tab() const { return *deleted_items; }
    // Virtual so that tests can watch the reloads a change asks for.
    virtual void load_archives();
    void load_deleted_items();

    // The header's buttons, on the tab showing.
    virtual void import_csv() = 0;
    virtual void export_csv() = 0;
    virtual void export_pdf() = 0;
    virtual void download_sample_csv() = 0;

    // The document activity log, in the signed-in user's name unless one is given.
    void log_document_activity(const QString& document_type, qint64 document_id, const QString& activity_type,
                               const QString& description, const QString& user_name = QString());
    Records get_document_activity_log(const QString& document_type, qint64 document_id);

    // The page's services, on the page's database.
    std::unique_ptr<EmailService> email_service;
    std::unique_ptr<ExchangeRateService> exchange_rate_service;

    // The index of the tab showing; showing another loads it, as a click on it does.
    int current_tab() const;
    void show_tab(int index);

protected:
    // The header with its title and buttons; the page's layout, for the tabs under it.
    QVBoxLayout* _build_header();
    // Makes the Archives and Deleted Items tabs and puts every tab in under the ledger's names,
    // in the order both pages show them; showing one loads it from then on. The party tab's rows
    // switch the export buttons.
    void _add_tabs(QVBoxLayout* layout, PartyTab* party, QWidget* documents, QWidget* orders, QWidget* notes,
                   QWidget* reports);
    // The party list at opening: a failure is printed, the page still opens.
    void _load_party_list(const std::function<void()>& load);
    // What showing the tab loads; errors reach the caller.
    virtual void _load_tab(int index) = 0;
    // The two steps before a user-started deletion: false when `refusal` says why not (shown
    // here) or the user answers no to `question` under `title`. The question is asked for only
    // once nothing refuses; errors reach the caller, which says what failed.
    bool _confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title,
                           const std::function<QString()>& question);
    bool _confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title, const QString& question);
    // A user action's error: "Failed to {action}:" and the error, under "Error".
    void _show_failure(const QString& action, const std::exception& error);

    const TradeLedgerPageDescription& description;
    QTabWidget* tabs = nullptr;
    ArchivesTab* archives = nullptr;
    DeletedItemsTab* deleted_items = nullptr;

private:
    friend class testing_support::TradeLedgerPageDriver;

    // Header.
    QPushButton* import_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    QPushButton* sample_btn = nullptr;
};
