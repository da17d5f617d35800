// What the packages carry: each package kind built through the packager's seam (the project's
// packaging script staging a stand-in program), for each live choice, with the makers' own live
// books and habits in their data folder.
#include "core/app_clock.h"
#include "developer/publishing_fixtures.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "installation/demo_database_settings.h"
#include "installation/zip_archive.h"
#include "ledger/document_activity_log.h"
#include "net/email_service.h"
#include "services/demo_data/demo_data_generator.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/developer/build_thread.h"
#include "services/developer/demo_datasets.h"
#include "services/developer/installer.h"
#include "services/developer/package_files.h"
#include "services/developer/packager.h"
#include "services/developer/publication_settings.h"
#include "services/sales/invoice_document.h"
#include "services/sales/sales_email.h"
#include "storage/database.h"
#include "support/developer_page_driver.h"
#include "support/fixtures.h"
#include "support/local_smtp_server.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/publication_tab.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace publishing_testing;
using testing_support::drive;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// Plants a maker's private traces in demo and live books, packages those books, and checks what
// the resulting database templates still hold. The fixture prepares the books through
// add_makers_use and add_makers_accounts_and_pictures, then drives the publication tab with
// answers queued beforehand, while StandInPackager supplies the build command. Each helper unpacks
// one kind of package and returns its folder, and the checks read the templates there both as rows
// and as raw bytes. The planted constants are shared by the planting and the checking code, so a
// value changed in one place stays covered in the other. The later tests skip the page and call
// the copy and strip functions on small books of their own.
const QString kMakersCompany = QStringLiteral("Private Live Books Ltd");
const QString kSavedCompany = QStringLiteral("Saved Live Ltd");
const QString kMakersBackups = QStringLiteral("/home/maker/corvella-backups");
// This lies after the fixture's clock of 2026-12-14 21:30:05, so a time taken from that clock
// during a test cannot be mistaken for the planted value when the raw bytes are searched.
const QString kMakersLastBackup = QStringLiteral("2026-12-15 07:09:02");

// The makers' login, and the address a customer had when the makers e-mailed them an invoice.
const QString kMakersUser = QStringLiteral("quill.maker");
const QString kFormerAddress = QStringLiteral("old-buyer@makers-customer.example");
// The fixture's mail server and add_makers_use both take this pair, so the server expects the same
// login the books are set up to send.
const QString kSmtpUser = QStringLiteral("books@example.com");
const QString kSmtpPassword = QStringLiteral("Sq7!pass-word-4-smtp");

// What attaching a file stores on the makers' machines, one per table that keeps an attachment.
struct Attachment {
    // The name is pasted into the SQL text, since a table name cannot be a bound parameter, so it
    // has to be a plain identifier.
    const char* table;
    QString path;
};
// The planting and the checking code both call this, and they must pass the same home folder or
// the check would look for paths nobody stored. Two paths use forward slashes and two are Windows
// paths with backslashes, because the backslashes take a different form inside JSON text.
QVector<Attachment> makers_attachments(const QString& makers_home)
{
    const QDir home(makers_home);
    return {{"bank_transactions", home.filePath(QStringLiteral("Scans/r1.pdf"))},
            {"sales_estimates", QStringLiteral("C:\\Users\\quill.maker\\Documents\\estimate.pdf")},
            {"purchase_orders", home.filePath(QStringLiteral("Scans/po-2026.pdf"))},
            {"purchase_bills", QStringLiteral("C:\\Users\\quill.maker\\bill.pdf")}};
}

// Settings of the makers' machine and habits that no template may carry.
const QStringList kMakersSettings = {"last_backup_time", "backup_location", "auto_backup_enabled",
                                     "default_startup_mode", "exe_publication_demo_choice",
                                     "exe_publication_live_choice", "package_maintainer",
                                     "dashboard_card_visibility", "user_guide_content", "demo_data_start_date"};

// The project's packaging script, staging a shell script in place of a built program.
class StandInPackager : public Packager {
public:
    StandInPackager(const QString& script, const QString& folder)
        : script_(script), stand_in_(QDir(folder).filePath(QStringLiteral("stand_in")))
    {
        // The file is written in the constructor, so it exists before any command naming it can be
        // run.
        write_script(stand_in_, "#!/bin/sh\necho stand-in\n");
    }
    // Reporting the tool as present, with an install that succeeds at once, lets a build go ahead
    // without installing anything on the test machine.
    bool available() override { return true; }
    InstallResult install(int) override { return {InstallOutcome::Installed, QString()}; }
    QStringList command(const PackagerInputs& inputs) override
    {
        // Counting happens when a command is asked for, so a value of 0 proves that a refused
        // build never got as far as its command.
        ++runs;
        return QStringList{QStringLiteral("/bin/sh"), script_} + package_script_arguments(inputs)
               + QStringList{QStringLiteral("--prebuilt"), stand_in_};
    }

    int runs = 0;

private:
    QString script_;
    QString stand_in_;
};

// A file that cannot be opened gives an empty array, in which no text is ever found. Callers that
// look for the absence of a text therefore check first that the file exists.
QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The makers' accounts, mail and pictures, as the branding tab and the admin and settings pages
// leave them in a database: absolute paths into the makers' home, two users with passwords and
// rights, login on, and a mail account with its password.
void add_makers_accounts_and_pictures(DatabaseService& db, const QString& makers_home, const QString& mode)
{
    // The fixture calls this after add_makers_use, when the invoice has already gone out through
    // the local server, so naming smtp.makers.example here cannot disturb that sending.
    const QDir home(makers_home);
    db.set_app_setting(QStringLiteral("software_icon_path"), home.filePath(QStringLiteral("Corvella/icons/software_icon.png")));
    db.set_app_setting(QStringLiteral("developer_logo_path"), home.filePath(QStringLiteral("Corvella/logos/developer_logo.png")));
    db.set_app_setting(QStringLiteral("app_icon_path"), home.filePath(QStringLiteral("Corvella/icons/app_icon.ico")));
    // There is no WHERE clause, so every company row gets the picture's full path; a copied
    // template may keep the bare name company.png only.
    db.execute(QStringLiteral("UPDATE company_settings SET logo_path = ?"), {home.filePath(QStringLiteral("Pictures/company.png"))});
    for (const char* user : {"maker", "partner"}) {
        db.execute(QStringLiteral("INSERT INTO users (username, password_hash, role) VALUES (?, ?, 'Admin')"),
                   {QString::fromLatin1(user), QString(QStringLiteral("$argon2id$makers-hash-of-") + QString::fromLatin1(user))});
        // The user's id is read back by name, so the right belongs to the row inserted just before
        // and does not depend on how many users the book already had.
        db.execute(QStringLiteral("INSERT INTO user_permissions (user_id, feature_name) VALUES (?, 'sales')"),
                   {db.query(QStringLiteral("SELECT id FROM users WHERE username = ?"), {QString::fromLatin1(user)})
                        .first()
                        .value(QStringLiteral("id"))});
    }
    // OR REPLACE lets this account take the place of a row it conflicts with, where a plain INSERT
    // would fail.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO email_settings (mode, smtp_server, smtp_username, smtp_password)"
                              " VALUES (?, 'smtp.makers.example', 'maker', 'makers-smtp-secret')"),
               {mode});
    // Login is switched on so that the value "0" expected in every template can only come from the
    // packaging.
    db.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
}

// The makers at work in their books, signed in as kMakersUser: a scan attached to a bank line, an
// estimate, a purchase order and a bill, and an invoice e-mailed to a customer whose address
// has changed since, so the old one is left in the activity log alone.
void add_makers_use(DatabaseService& db, const QString& makers_home, testing_support::LocalSmtpServer& server)
{
    // The mail settings have to point at the local server before the invoice is sent further down.
    testing_support::use_local_smtp_server(db, server.port(), kSmtpUser, kSmtpPassword);
    const qint64 customer = db.execute_return_id(
        QStringLiteral("INSERT INTO customers (code, name, email) VALUES ('MK1', 'Makers Customer Ltd', ?)"), {kFormerAddress});
    const qint64 supplier =
        db.execute_return_id(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('MS1', 'Makers Supplier Ltd')"));
    const qint64 bank = db.execute_return_id(
        QStringLiteral("INSERT INTO bank_accounts (name, currency) VALUES ('Makers Bank', 'GBP')"));
    // This insert also makes the account's row in bank_line_changes, which the UPDATE below needs:
    // without a row to change it would do nothing and plant no count.
    db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount) "
                              "VALUES (?, '2026-11-02', 'Makers receipt', 10)"),
               {bank});
    // The counts of the makers' writes to each account's lines, after years of use, and of an
    // account since deleted.
    db.execute(QStringLiteral("UPDATE bank_line_changes SET changes = 9001111"));
    // No bank account has the id 424242, so this row cannot be found by going through the accounts
    // the book still holds.
    db.execute(QStringLiteral("INSERT INTO bank_line_changes (bank_account_id, changes) VALUES (424242, 31337)"));
    db.execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date) "
                              "VALUES ('EST-09001', ?, '2026-11-02')"),
               {customer});
    db.execute(QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date) VALUES ('PO909001', ?, '2026-11-02')"),
               {supplier});
    db.execute(QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date) "
                              "VALUES ('BILL909001', ?, '2026-11-02', '2026-12-02')"),
               {supplier});
    // The UPDATE has no WHERE clause and reaches every row of the table, so the rows above must be
    // inserted first. In a new book that is one row in each of the four tables.
    for (const Attachment& attachment : makers_attachments(makers_home))
        db.execute(QStringLiteral("UPDATE %1 SET attachment_path = ?").arg(QString::fromLatin1(attachment.table)),
                   {attachment.path});

    // The total of 120 agrees with the single line below, 1 x 120. Sending this draft also posts a
    // journal entry, which the first test counts on top of the three made by hand.
    const qint64 invoice = db.execute_return_id(
        QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, subtotal, total, "
                       "currency, status) VALUES ('INV-09001', ?, '2026-11-02', '2026-12-02', 120, 120, 'GBP', 'Draft')"),
        {customer});
    db.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, quantity, unit_price, total, "
                              "account_code) VALUES (?, 'Consulting', 1, 120, 120, '1000')"),
               {invoice});
    EmailService email(db);
    // The server speaks StartTls with a certificate of its own, so the mail service is given that
    // certificate file before it connects.
    email.set_tls_options({server.certificate_file(), true});
    // The result is dereferenced without a check because the invoice and its line were inserted
    // just above.
    const sales::InvoiceDocument document = *sales::load_invoice_document(db, invoice);
    const sales::SalesEmailOutcome sent =
        sales::send_invoice_email({db, email, kMakersUser, {}}, document.invoice, document.lines, document.company_name);
    // A failed ASSERT leaves only this helper, not its caller, so the fixture would carry on with
    // the rest of its setup after reporting the failure.
    ASSERT_TRUE(sent.sent);
    // Confirms that the log really holds one row with both the login and the old address. Without
    // that, finding neither of them in a template later would prove nothing.
    ASSERT_TRUE(db.query(QStringLiteral("SELECT 1 FROM document_activity_log WHERE user_name = ? AND "
                                        "activity_description LIKE ?"),
                         {kMakersUser, QString(QStringLiteral("%") + kFormerAddress + QStringLiteral("%"))})
                    .size() == 1);
    db.execute(QStringLiteral("UPDATE customers SET email = 'accounts@makers-customer.example' WHERE id = ?"), {customer});
}

// Every value of every table of the file that holds one of the texts, as "table.column: value".
QStringList values_holding(const QString& path, const QStringList& texts)
{
    // Collects every match instead of stopping at the first, so one failure shows each column that
    // still carries a trace. A value holding two of the texts is listed twice.
    QStringList found;
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    for (const Record& table : connection.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        const QString name = table.value(QStringLiteral("name")).toString();
        for (const Record& row : connection.query(QStringLiteral("SELECT * FROM \"%1\"").arg(name))) {
            for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
                // Taking bytes lets one search cover text, numbers and blobs alike. A NULL becomes
                // an empty array and matches none of the texts.
                const QByteArray value = it.value().toByteArray();
                for (const QString& text : texts) {
                    // Only the first 200 bytes are reported, which keeps a long value such as the
                    // demo dataset from flooding the message. The search itself covers the whole
                    // value.
                    if (value.contains(text.toUtf8()))
                        found << name + QLatin1Char('.') + it.key() + QStringLiteral(": ") + QString::fromUtf8(value.left(200));
                }
            }
        }
    }
    return found;
}

// Returns an empty array when the key has no row, so comparing the result with a real picture
// fails for a missing asset as well as for a different one.
QByteArray branding_blob(const QString& path, const QString& key)
{
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    const Records rows =
        connection.query(QStringLiteral("SELECT blob_data FROM branding_assets WHERE asset_key = ?"), {key});
    return rows.isEmpty() ? QByteArray() : rows.first().value(QStringLiteral("blob_data")).toByteArray();
}

// Nothing of the makers' machine in a template: no path into their home (the pictures are named
// only, as the package carries them beside the program), no user, right or mail row, no id
// counter that still counts them, and no count of their writes to the bank lines.
void expect_nothing_of_the_makers_machine(const QString& path, const QString& makers_home)
{
    SCOPED_TRACE(path.toStdString());
    // The whole file is read as bytes because a query sees live rows only, while text of deleted
    // rows can remain in pages SQLite has not reused.
    const QByteArray bytes = bytes_of(path);
    EXPECT_FALSE(bytes.contains(makers_home.toUtf8()));
    for (const char* secret : {"makers-smtp-secret", "makers-hash-of-", "smtp.makers.example"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    // Each picture setting must be cut down to its file name: a path ending in
    // Corvella/icons/software_icon.png becomes software_icon.png, which is also the name of the
    // picture beside the program.
    EXPECT_EQ(setting_of(path, QStringLiteral("software_icon_path")), QStringLiteral("software_icon.png"));
    EXPECT_EQ(setting_of(path, QStringLiteral("developer_logo_path")), QStringLiteral("developer_logo.png"));
    EXPECT_EQ(setting_of(path, QStringLiteral("app_icon_path")), QStringLiteral("app_icon.ico"));
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    // A template need not have all of these tables, so each is looked up in sqlite_master first.
    // An absent table holds nothing of the makers and passes.
    for (const char* table : {"users", "user_permissions", "email_settings", "document_activity_log", "bank_line_changes"}) {
        const bool present = !connection.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"),
                                               {QString::fromLatin1(table)}).isEmpty();
        if (present)
            EXPECT_EQ(count_rows(path, QString::fromLatin1(table)), 0) << table;
    }
    // A new live book has no company logo; a copied one names its picture only.
    for (const Record& logo : connection.query(QStringLiteral("SELECT logo_path FROM company_settings"))) {
        const QString logo_path = logo.value(QStringLiteral("logo_path")).toString();
        EXPECT_TRUE(logo_path.isEmpty() || logo_path == QLatin1String("company.png")) << logo_path.toStdString();
    }
    // No attachment path, no activity of the makers' use, whichever table or setting holds it;
    // nor in the file's bytes (free pages, the demo dataset's JSON).
    QStringList planted = {kMakersUser, kFormerAddress, QStringLiteral("sent via email to"), QStringLiteral("Scans/"),
                           QStringLiteral("C:\\Users")};
    // The full paths are added to the fragments above, so a path is found even if only its
    // beginning was altered or only its end was kept.
    for (const Attachment& attachment : makers_attachments(makers_home))
        planted << attachment.path;
    // Comparing with an empty list, not just testing for emptiness, makes the failure message
    // print each table and column where a text was found.
    EXPECT_EQ(values_holding(path, planted), QStringList());
    // Each text is searched in two forms. C:\Users is stored with one backslash in a plain column
    // but with two inside the dataset's JSON, so the plain form alone would miss it there. Texts
    // without a backslash are the same in both forms.
    for (const QString& text : planted) {
        EXPECT_FALSE(bytes.contains(text.toUtf8())) << text.toStdString();
        // JSON text escapes the backslashes of a Windows path.
        EXPECT_FALSE(bytes.contains(QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).toUtf8()))
            << text.toStdString();
    }
    // SQLite creates sqlite_sequence only once a table with AUTOINCREMENT exists, so its presence
    // is checked before it is queried; without it the loop runs over no rows.
    const bool counters = !connection.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'")).isEmpty();
    for (const Record& sequence : counters ? connection.query(QStringLiteral("SELECT name, seq FROM sqlite_sequence")) : Records()) {
        const QString table = sequence.value(QStringLiteral("name")).toString();
        // For these emptied tables the counter row itself has to be gone, since even its presence
        // would tell that rows once existed.
        EXPECT_FALSE(table == QLatin1String("users") || table == QLatin1String("user_permissions")
                     || table == QLatin1String("email_settings") || table == QLatin1String("document_activity_log"))
            << table.toStdString() << " still counts " << sequence.value(QStringLiteral("seq")).toLongLong();
        // A counter must equal the highest rowid still in its table: with rows up to 10, a counter
        // of 11 would reveal one that was deleted. An empty table gives NULL, which reads as 0.
        EXPECT_EQ(sequence.value(QStringLiteral("seq")).toLongLong(),
                  connection.query(QStringLiteral("SELECT MAX(rowid) AS n FROM \"%1\"").arg(table)).first().value("n").toLongLong())
            << table.toStdString();
    }
}

// Gives each test its own data folder, project folder, makers' home and mail server. The members
// without an initialiser in SetUp exist before it runs, and all are destroyed in reverse order of
// declaration, so their order below matters.
class PackageContentsTest : public ::testing::Test {
protected:
    // The clock is fixed before any book is written, and the books exist before the page that
    // opens on the demo one.
    void SetUp() override
    {
        app_clock::set_now_function([] { return QDateTime(QDate(2026, 12, 14), QTime(21, 30, 5)); });
        make_makers_books();
        packager = std::make_unique<StandInPackager>(package_script, tools.path());
        scope = std::make_unique<PackagerScope>(*packager);
        page = std::make_unique<DeveloperPage>(demo, nullptr);
        page->load_exe_settings();
        // With the Debian installer in place the tab's Windows installer action produces a .deb,
        // which is what build_deb looks for.
        page->publication_tab().installer_backend = std::make_unique<installer::DebianInstaller>();
        // Allows a build one minute, as the value is in milliseconds.
        page->publication_tab().build_timeout_ms = 60000;
        publication::store_setting(*demo, publication::kMaintainerKey,
                                   QStringLiteral("Quillon Brevan <packages@quillon.example>"));
    }
    // Clears the fixed clock so that it does not carry over into tests that run later in the same
    // process.
    void TearDown() override { app_clock::set_now_function({}); }

    // The demo books in use, the makers' live books with their journals, a saved default live
    // dataset, and the settings a maker's machine gathers.
    void make_makers_books()
    {
        demo = open_mode_database(QFileInfo(_get_demo_db_path()).fileName(), QFileInfo(_get_demo_db_path()).absolutePath());
        demo->execute(QStringLiteral("UPDATE company_settings SET business_name = 'Demo Books Ltd'"));
        demo->set_app_setting(QStringLiteral("software_name"), QStringLiteral("Corvella Books"));
        demo->set_app_setting(QStringLiteral("last_backup_time"), kMakersLastBackup);
        demo->set_app_setting(QStringLiteral("backup_location"), kMakersBackups);
        demo->set_app_setting(QStringLiteral("default_startup_mode"), QStringLiteral("live"));
        demo->set_app_setting(QStringLiteral("dashboard_card_visibility"), QStringLiteral("{\"bank\":false}"));
        demo->set_app_setting(QStringLiteral("demo_data_start_date"), QStringLiteral("2025-01-01"));
        // This setting is the counterpart of the ones above: it belongs to the documents, and the
        // first test expects it unchanged in the demo template.
        demo->set_app_setting(QStringLiteral("invoice_footer_text"), QStringLiteral("Thank you for your business"));
        // The use comes before the dataset is exported below. In the other order the saved JSON
        // would hold no attachments, and the check that they are removed from it would have
        // nothing to find.
        add_makers_use(*demo, makers_home.path(), smtp);
        // The demo dataset the demo reset puts back, saved after that work.
        demo->set_app_setting(demo_datasets::default_data_key,
                              QString::fromUtf8(QJsonDocument(demo_snapshot::export_demo_data(*demo)).toJson(QJsonDocument::Compact)));
        // The pictures are real files at the very paths the settings are given below, because
        // packaging has to find them there to put them beside the program.
        write_file(makers_home.filePath(QStringLiteral("Corvella/icons/software_icon.png")), makers_icon);
        write_file(makers_home.filePath(QStringLiteral("Corvella/logos/developer_logo.png")), testing_support::png_bytes(6, 3));
        write_file(makers_home.filePath(QStringLiteral("Corvella/icons/app_icon.ico")), testing_support::png_bytes(4, 4));
        add_makers_accounts_and_pictures(*demo, makers_home.path(), QStringLiteral("demo"));

        auto live = open_mode_database(QFileInfo(_get_live_db_path()).fileName(), QFileInfo(_get_live_db_path()).absolutePath());
        live->execute(QStringLiteral("UPDATE company_settings SET business_name = ?, company_email = 'owner@private.example'"),
                      {kMakersCompany});
        // The number fills both places marked %1, so the second entry is dated 2026-11-02 with the
        // reference MJ-2. The date has room for a single digit only.
        for (int i = 1; i <= 3; ++i)
            live->execute(QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES "
                                         "('2026-11-0%1', 'MJ-%1', 'Makers journal')")
                              .arg(i));
        live->set_app_setting(QStringLiteral("last_backup_time"), kMakersLastBackup);
        live->set_app_setting(QStringLiteral("backup_location"), kMakersBackups);
        // The live choice refuses a database under 400 KB, and a small test book would fall below
        // that. These 420000 characters alone exceed 400 x 1024 = 409600 bytes.
        live->set_app_setting(QStringLiteral("ballast"), QString(420000, QLatin1Char('x')));
        add_makers_use(*live, makers_home.path(), smtp);
        add_makers_accounts_and_pictures(*live, makers_home.path(), QStringLiteral("live"));
        // Lets go of the live book before any packaging, so the tab finds it as a finished file
        // and a test can remove it.
        live.reset();
        // The saved default dataset has its own company name and a size of 450000, so a template
        // made from it can be told from the live book and is not turned away as too small.
        make_sized_database(QDir(get_product_root_dir()).filePath(package_files::kLiveTemplate), 450000, kSavedCompany);
    }

    // Goes through the combo box, as a user would, and then reads the stored setting, because the
    // packages follow the saved choice and not the widget.
    void choose_live(const char* choice)
    {
        drive(page->publication_tab()).exe_live_source_combo()->setCurrentIndex(drive(page->publication_tab()).exe_live_source_combo()->findData(QString::fromLatin1(choice)));
        ASSERT_EQ(publication::saved_live_choice(*demo), QString::fromLatin1(choice));
    }

    void finish_packaging()
    {
        // A build that was refused has no thread. The failure ends only this helper, after which
        // the caller finds no package and returns an empty path.
        ASSERT_TRUE(page->publication_tab()._build_thread) << ui.transcript().toStdString();
        page->publication_tab()._build_thread->wait();
        // Signals the worker thread sent to the page are queued for the main thread, so they are
        // delivered here, once the thread has ended.
        QCoreApplication::processEvents();
    }

    // The Debian package, unpacked: its program folder.
    QString build_deb(const QString& folder, bool copies_books)
    {
        // The answers are queued before the call, in the order the dialogs appear: the checklist,
        // the folder, the confirmation, and the live books question only when books are copied. A
        // changed order of dialogs has to be followed here.
        ui.answer_yes().choose_folder(folder).answer_yes();
        if (copies_books)
            ui.answer_yes();
        page->publication_tab().build_windows_installer();
        finish_packaging();
        const QStringList debs = QDir(folder).entryList({QStringLiteral("*.deb")});
        // Exactly one package is expected, so the folder must be fresh for each call. An empty
        // path tells the test that the build failed or left something extra.
        if (debs.size() != 1)
            return QString();
        const QString unpacked = QDir(folder).filePath(QStringLiteral("unpacked"));
        // The -x option only extracts the files, so nothing is installed and no root rights are
        // needed.
        run_tool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), QDir(folder).filePath(debs.first()), unpacked});
        return QDir(unpacked).filePath(QStringLiteral("opt/corvella"));
    }

    // The portable program archive after a portable build, unzipped.
    QString build_portable(const QString& folder, bool copies_books)
    {
        // Output left in dist by an earlier build is removed, so the archive examined can only
        // come from this one.
        QDir(project.file(QStringLiteral("dist"))).removeRecursively();
        // Here the live books question comes after three confirmations, and the folder is chosen
        // last, after one more yes. That differs from the installer, where the folder comes
        // second.
        ui.answer_yes().answer_yes().answer_yes();
        if (copies_books)
            ui.answer_yes();
        ui.answer_yes().choose_folder(folder);
        page->publication_tab().generate_portable_exe_with_dbs_zip();
        finish_packaging();
        const QStringList zips = QDir(folder).entryList({QStringLiteral("*.zip")});
        if (zips.size() != 1)
            return QString();
        const QString unzipped = QDir(folder).filePath(QStringLiteral("unzipped"));
        run_tool(QStringLiteral("unzip"), {QStringLiteral("-q"), QDir(folder).filePath(zips.first()), QStringLiteral("-d"), unzipped});
        return unzipped;
    }

    QString build_macos(const QString& folder, bool copies_books)
    {
        ui.choose_folder(folder).answer_yes();
        if (copies_books)
            ui.answer_yes();
        // This path has no build thread to wait for: the folder is complete when the call returns,
        // so finish_packaging is not used.
        page->publication_tab().generate_macos_github_folder();
        // The name of the folder made is not assumed; it is taken as the only directory found,
        // which again needs an empty target.
        const QStringList made = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return made.size() == 1 ? QDir(folder).filePath(made.first()) : QString();
    }

    // Declared first so that the data folder is redirected before the other members are built, and
    // stays so until they are gone.
    ScopedDataHome home;
    testing_support::LocalSmtpServer smtp{testing_support::LocalSmtpServer::Mode::StartTls, kSmtpUser, kSmtpPassword};
    // The makers' home folder, where the branding tab keeps its copies of the pictures.
    QTemporaryDir makers_home;
    // Kept as a member so the first test can compare the packaged picture and the branding blob
    // with the same bytes that were written to disk.
    const QByteArray makers_icon = testing_support::png_bytes(5, 7);
    // Taken before the project folder below stands in for the source tree.
    const QString package_script = QDir(get_source_root()).filePath(QStringLiteral("scripts/package.sh"));
    ProjectFolder project;
    QTemporaryDir tools;
    QTemporaryDir output;
    // One queue of answers and one record of calls serve the whole test, so a test that packages
    // repeatedly clears it between rounds.
    ScriptedUserInteraction ui;
    std::shared_ptr<DatabaseService> demo;
    // The packager is declared before the scope that refers to it, and the page after both.
    // Destruction runs the other way, so neither the page nor the scope outlives what it uses.
    std::unique_ptr<StandInPackager> packager;
    std::unique_ptr<PackagerScope> scope;
    std::unique_ptr<DeveloperPage> page;
};

}  // namespace

// Runs all three kinds of package for each live choice, nine packages in all, and applies the same
// checks to both templates of each.
TEST_F(PackageContentsTest, EachPackageCarriesTheLiveBooksItsChoiceNamesAndNoneOfTheMakersSettings)
{
    struct Case {
        const char* choice;
        QString company;  // of the live template
        // A value of -1 means the count is not checked.
        qint64 journals;
    };
    // With "none" the template is a new book, which has the default company name and no journal
    // entries.
    const Case cases[] = {{"none", QStringLiteral("My Company"), 0},
                          {"current", kMakersCompany, 4},  // three by hand, one the e-mailed invoice posted
                          {"default", kSavedCompany, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        choose_live(c.choice);
        // Only the two choices that copy an existing book lead to the live books question, so this
        // decides both the queued answers and the number of questions expected.
        const bool copies = QString::fromLatin1(c.choice) != QLatin1String("none");
        const QDir out(output.path());
        ASSERT_TRUE(out.mkpath(QString::fromLatin1(c.choice)));
        const QDir folder(out.filePath(QString::fromLatin1(c.choice)));
        // Drops the calls recorded for the previous choice, as the questions are counted for each
        // choice separately.
        ui.clear();

        struct Package {
            const char* kind;
            QString live;
            QString demo;
        };
        QVector<Package> packages;
        // Each kind gets a folder of its own, because the helpers accept only a folder in which
        // exactly one result turns up.
        ASSERT_TRUE(folder.mkpath(QStringLiteral("deb")) && folder.mkpath(QStringLiteral("zip")) && folder.mkpath(QStringLiteral("mac")));
        const QString deb = build_deb(folder.filePath(QStringLiteral("deb")), copies);
        ASSERT_FALSE(deb.isEmpty()) << ui.transcript().toStdString();
        // The picture a path of the makers' names goes with the program, by its name.
        EXPECT_EQ(bytes_of(QDir(deb).filePath(QStringLiteral("software_icon.png"))), makers_icon);
        // The picture travels twice: as a file beside the program and as a blob inside the demo
        // template, and both must be the makers' bytes.
        EXPECT_EQ(branding_blob(QDir(deb).filePath(package_files::kDemoTemplate), QStringLiteral("software_icon")), makers_icon);
        packages.append({"deb", QDir(deb).filePath(package_files::kLiveTemplate), QDir(deb).filePath(package_files::kDemoTemplate)});
        const QString zip = build_portable(folder.filePath(QStringLiteral("zip")), copies);
        ASSERT_FALSE(zip.isEmpty()) << ui.transcript().toStdString();
        packages.append({"portable", QDir(zip).filePath(package_files::kLiveTemplate), QDir(zip).filePath(package_files::kDemoTemplate)});
        const QString mac = build_macos(folder.filePath(QStringLiteral("mac")), copies);
        ASSERT_FALSE(mac.isEmpty()) << ui.transcript().toStdString();
        // The macOS folder gives the demo template a different file name from the other two kinds,
        // while the live template keeps the shared one.
        packages.append({"macos", QDir(mac).filePath(package_files::kLiveTemplate),
                         QDir(mac).filePath(QStringLiteral("bookkeeping_demo_packaged.db"))});

        // A copy of books goes out only after a question naming their company, once a package.
        const QVector<ScriptedUserInteraction::Call> questions = ui.calls_of(Kind::Question);
        int asked = 0;
        for (const auto& call : questions) {
            if (call.title != package_files::live_template_question_title())
                continue;
            ++asked;
            EXPECT_TRUE(call.text.contains(QStringLiteral("Company: ") + c.company)) << call.text.toStdString();
            // The default is No, so dismissing the question with the Enter key does not send out a
            // copy of someone's books.
            EXPECT_EQ(call.default_answer, UserInteraction::Answer::No);
        }
        // Three packages with one question each make 3. For "none" the question must not appear at
        // all.
        EXPECT_EQ(asked, copies ? 3 : 0) << ui.transcript().toStdString();
        // An answer left over would mean that an expected dialog never came up, even though the
        // packages look right.
        EXPECT_EQ(ui.unused_answers(), 0) << ui.transcript().toStdString();

        for (const Package& package : packages) {
            SCOPED_TRACE(package.kind);
            // These are assertions because the byte searches below would find nothing in a missing
            // file and pass for the wrong reason.
            ASSERT_TRUE(QFileInfo(package.live).isFile());
            ASSERT_TRUE(QFileInfo(package.demo).isFile());
            EXPECT_EQ(company_of(package.live), c.company);
            if (c.journals >= 0) {
                EXPECT_EQ(count_rows(package.live, QStringLiteral("journal_entries")), c.journals);
            }
            EXPECT_EQ(company_of(package.demo), QStringLiteral("Demo Books Ltd"));
            for (const QString& path : {package.live, package.demo}) {
                // A null QString equals an empty one in Qt, so a key that is absent and a key left
                // blank both satisfy this.
                for (const QString& key : kMakersSettings)
                    EXPECT_EQ(setting_of(path, key), QString()) << key.toStdString() << " in " << path.toStdString();
                // The fixture sets this name in the demo book and not in the live one, and it is
                // still expected in both templates, as it names the product and not the maker's
                // habits.
                EXPECT_EQ(setting_of(path, QStringLiteral("software_name")), QStringLiteral("Corvella Books"));
                EXPECT_EQ(setting_of(path, QStringLiteral("login_enabled")), QStringLiteral("0"));
                const QByteArray bytes = bytes_of(path);
                EXPECT_FALSE(bytes.contains(kMakersBackups.toUtf8())) << path.toStdString();
                EXPECT_FALSE(bytes.contains(kMakersLastBackup.toUtf8())) << path.toStdString();
                // Only "none" promises that the live book stays at home entirely. With "current"
                // its company name is meant to ship, so the search would be wrong there.
                if (!copies) {
                    EXPECT_FALSE(bytes.contains(kMakersCompany.toUtf8())) << path.toStdString();
                    EXPECT_FALSE(bytes.contains("owner@private.example")) << path.toStdString();
                }
            }
            // The demo dataset the demo reset puts back keeps its rows, without the attachments.
            const QJsonObject dataset =
                QJsonDocument::fromJson(setting_of(package.demo, demo_datasets::default_data_key).toUtf8()).object();
            const QJsonArray bank_lines = dataset.value(QStringLiteral("bank_transactions")).toArray();
            // Asserted before first() is called on the array, which needs at least one element.
            ASSERT_EQ(bank_lines.size(), 1);
            EXPECT_EQ(bank_lines.first().toObject().value(QStringLiteral("description")).toString(), QStringLiteral("Makers receipt"));
            // The row survives with its attachment set to null: only the path goes, not the bank
            // line it belonged to.
            EXPECT_TRUE(bank_lines.first().toObject().value(QStringLiteral("attachment_path")).isNull());
            EXPECT_EQ(dataset.value(QStringLiteral("sales_invoices")).toArray().size(), 1);
            // The wording of documents belongs to the books and stays.
            EXPECT_EQ(setting_of(package.demo, QStringLiteral("invoice_footer_text")), QStringLiteral("Thank you for your business"));
            for (const QString& path : {package.live, package.demo})
                expect_nothing_of_the_makers_machine(path, makers_home.path());
        }
    }
}

// Covers two ways a build stops early, a No to the live books question and a missing live
// database, and checks that neither leaves anything behind.
TEST_F(PackageContentsTest, AnsweringNoToTheLiveBooksQuestionPackagesNothing)
{
    // "current" is needed here, since "none" would copy no books and ask no question to refuse.
    choose_live("current");
    const QString folder = output.path();
    // The installer: the checklist, the folder, the confirmation, then No.
    ui.answer_yes().choose_folder(folder).answer_yes().answer_no();
    page->publication_tab().build_windows_installer();
    // The macOS folder: the folder, the confirmation, then No.
    ui.choose_folder(folder).answer_yes().answer_no();
    page->publication_tab().generate_macos_github_folder();
    EXPECT_EQ(packager->runs, 0);
    EXPECT_FALSE(page->publication_tab()._build_thread);
    // Hidden files aside, even an empty subfolder would show here, so the target must be untouched
    // after both refusals.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The refusal must also come before a live template is written into the project's publication
    // folder.
    EXPECT_FALSE(QFileInfo::exists(project.file(QStringLiteral("publication/bookkeeping_live_default.db"))));

    // A named database that is not there stops before anything is written.
    QFile::remove(_get_live_db_path());
    ui.clear();
    // No fourth answer is queued, as the missing database is reported before the live books
    // question could be asked.
    ui.answer_yes().choose_folder(folder).answer_yes();
    page->publication_tab().build_windows_installer();
    EXPECT_TRUE(ui.saw(Kind::Critical, "Cannot Build – No Live DB", "No valid live database (>= 400 KB)"))
        << ui.transcript().toStdString();
    // The count covers all three attempts of this test, since it is never set back.
    EXPECT_EQ(packager->runs, 0);
}

namespace {

// Every row of every table as text, tables by name and rows by rowid: equal for two files
// exactly when their contents are.
QString contents_of(const QString& path)
{
    QString text;
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    // Tables are sorted by name because sqlite_master lists them in no promised order. The CREATE
    // statement is taken along, so a difference in columns shows even for a table without rows.
    for (const Record& table :
         connection.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString name = table.value(QStringLiteral("name")).toString();
        text += table.value(QStringLiteral("sql")).toString() + QLatin1Char('\n');
        // The other tables are ordered by rowid, so a table declared WITHOUT ROWID would make the
        // query fail and need a case of its own.
        const bool rowid = name != QLatin1String("sqlite_sequence");
        for (const Record& row :
             connection.query(QStringLiteral("SELECT * FROM \"%1\"%2").arg(name, rowid ? QStringLiteral(" ORDER BY rowid") : QString()))) {
            QStringList cells;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
                // The stripping writes login_enabled afresh, at the time it runs.
                const bool written_now = name == QLatin1String("app_settings") && it.key().endsWith(QLatin1String("_at"));
                // The column name goes with each value, so a value that moved to another column
                // counts as a difference.
                cells << it.key() + QLatin1Char('=')
                             + (written_now ? QStringLiteral("(time)")
                                            : it.value().isNull() ? QStringLiteral("NULL") : it.value().toString());
            }
            text += name + QStringLiteral(": ") + cells.join(QStringLiteral(", ")) + QLatin1Char('\n');
        }
    }
    return text;
}

}  // namespace

// What the demo generator wrote ships as it is; what the makers' use added to the same book (the
// attachments, the activity of a signed-in user who e-mailed a customer) goes.
TEST(PackageDatabaseTest, TheGeneratorsRowsShipAsTheyAreAndTheMakersUseGoes)
{
    // The clock stands at noon on the last day of the period given to the generator below.
    app_clock::set_now_function([] { return QDateTime(QDate(2026, 6, 30), QTime(12, 0)); });
    ScopedDataHome home;
    QTemporaryDir dir;
    const QDir folder(dir.path());
    {
        auto db = open_mode_database(QStringLiteral("generated.db"), dir.path());
        // The fixed seed makes the generator draw the same random numbers in every run, so a
        // failure can be repeated.
        AdvancedDemoDataGenerator generator(*db, QRandomGenerator(7));
        generator.initialize(QStringLiteral("01/01/2026"), QStringLiteral("30/06/2026"));
        generator.active_currencies = QStringList{QStringLiteral("GBP")};
        // Items, customers, suppliers and the bank account come first, as the transactions,
        // estimates, invoices, orders and bills after them refer to such rows.
        ASSERT_TRUE(generator.generate_inventory(2, 2).ok);
        ASSERT_TRUE(generator.generate_customers(3).ok);
        ASSERT_TRUE(generator.generate_suppliers(3).ok);
        ASSERT_TRUE(generator.generate_bank_accounts(QStringLiteral("GBP"), 1).ok);
        ASSERT_TRUE(generator.generate_bank_transactions(1, {QStringLiteral("1000")}, QStringLiteral("Money In"), 3).ok);
        ASSERT_TRUE(generator.generate_sales_estimates(2).ok);
        ASSERT_TRUE(generator.generate_sales_invoices(3).ok);
        ASSERT_TRUE(generator.generate_purchase_orders(2).ok);
        ASSERT_TRUE(generator.generate_bills(3).ok);
        // Closed before the file is copied below, so the copy is taken from a finished file and
        // not from one still in use.
        db->close();
    }
    const QString generated = folder.filePath(QStringLiteral("generated.db"));
    const QString used = folder.filePath(QStringLiteral("used.db"));
    // The second book starts as an exact copy, so whatever differs after stripping can only come
    // from the use added to it below.
    ASSERT_TRUE(QFile::copy(generated, used));
    {
        SqliteConnection connection(used);
        for (const Attachment& attachment : makers_attachments(QStringLiteral("/home/quill.maker")))
            connection.execute(QStringLiteral("UPDATE %1 SET attachment_path = ?").arg(QString::fromLatin1(attachment.table)),
                               {attachment.path});
        // The ids 1 to 3 match the number of invoices generated above, so the log rows look like
        // activity on documents the book holds.
        for (int id = 1; id <= 3; ++id)
            connection.execute(QStringLiteral("INSERT INTO document_activity_log (document_type, document_id, activity_type, "
                                              "activity_description, user_name) VALUES ('invoice', ?, 'Invoice Sent to "
                                              "Customer', ?, ?)"),
                               {id, QString(QStringLiteral("Invoice sent via email to ") + kFormerAddress), kMakersUser});
        // A demo dataset cut short, which no reset can read and nothing can check.
        connection.execute(QStringLiteral("INSERT INTO app_settings (setting_key, setting_value) VALUES (?, ?)"),
                           {demo_datasets::default_data_key, QString(QStringLiteral("{\"customers\": [{\"email\": \"") + kFormerAddress)});
    }
    const QString as_generated = folder.filePath(QStringLiteral("as_generated.db"));
    const QString as_used = folder.filePath(QStringLiteral("as_used.db"));
    QString error;
    ASSERT_TRUE(package_files::copy_package_database(generated, as_generated, &error)) << error.toStdString();
    ASSERT_TRUE(package_files::copy_package_database(used, as_used, &error)) << error.toStdString();
    // Two emptied books would compare equal as well, so this first shows that the stripping kept
    // the rows that ought to ship.
    for (const char* table : {"customers", "sales_invoices", "sales_estimates", "purchase_orders", "purchase_bills",
                              "bank_transactions", "journal_entries"})
        EXPECT_GT(count_rows(as_used, QString::fromLatin1(table)), 0) << table;
    EXPECT_EQ(contents_of(as_used), contents_of(as_generated));
    app_clock::set_now_function({});
}

// A customer the makers added and deleted, suppliers they tried and removed: the template's id
// counters count what it holds, not what the makers once had.
TEST(PackageDatabaseTest, TheIdCountersCountOnlyTheRowsThatShip)
{
    ScopedDataHome home;
    QTemporaryDir dir;
    {
        auto db = open_mode_database(QStringLiteral("books.db"), dir.path());
        // Eleven customers take the counter to 11. Deleting the last leaves 10 as the highest id,
        // but SQLite does not lower the counter by itself.
        for (int i = 1; i <= 11; ++i)
            db->execute(QStringLiteral("INSERT INTO customers (code, name) VALUES (?, ?)"),
                        {QStringLiteral("C%1").arg(i), QStringLiteral("Customer %1").arg(i)});
        db->execute(QStringLiteral("DELETE FROM customers WHERE code = 'C11'"));
        // Leaves the suppliers table empty with a counter of 1, the case where the counter row has
        // to disappear, not just shrink.
        db->execute(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S1', 'Tried')"));
        db->execute(QStringLiteral("DELETE FROM suppliers"));
        db->close();
    }
    const QString source = QDir(dir.path()).filePath(QStringLiteral("books.db"));
    const QString target = QDir(dir.path()).filePath(QStringLiteral("template.db"));
    QString error;
    ASSERT_TRUE(package_files::copy_package_database(source, target, &error)) << error.toStdString();

    SqliteConnection connection(target, SqliteConnection::OpenMode::ReadOnly);
    QMap<QString, qint64> counters;
    for (const Record& row : connection.query(QStringLiteral("SELECT name, seq FROM sqlite_sequence")))
        counters.insert(row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("seq")).toLongLong());
    // QMap returns 0 for a key it lacks, so a missing customers counter fails here too.
    EXPECT_EQ(counters.value(QStringLiteral("customers")), 10);
    EXPECT_FALSE(counters.contains(QStringLiteral("suppliers")));
    // Applies the rule to every counter in the template, including tables this test never wrote
    // to. COALESCE turns the NULL of an empty table into 0.
    for (auto it = counters.cbegin(); it != counters.cend(); ++it) {
        const qint64 highest = connection.query(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) AS n FROM \"%1\"").arg(it.key()))
                                   .first()
                                   .value(QStringLiteral("n"))
                                   .toLongLong();
        EXPECT_EQ(it.value(), highest) << it.key().toStdString();
    }
}

// The counts of each bank account's line writes tell of the makers' use of the book, even of
// accounts it no longer holds: every template starts at a new book's counts, also one that was
// stripped before.
TEST(PackageDatabaseTest, NoTemplateCarriesTheCountsOfTheMakersBankLineWrites)
{
    ScopedDataHome home;
    QTemporaryDir dir;
    {
        auto db = open_mode_database(QStringLiteral("books.db"), dir.path());
        const qint64 account =
            db->execute_return_id(QStringLiteral("INSERT INTO bank_accounts (name, currency) VALUES ('Current', 'GBP')"));
        db->execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, amount) "
                                   "VALUES (?, '2026-11-02', 10)"),
                    {account});
        // Works on the row made by the insert above, and gives it a count no new book would have.
        db->execute(QStringLiteral("UPDATE bank_line_changes SET changes = 9002222"));
        db->execute(QStringLiteral("INSERT INTO bank_line_changes (bank_account_id, changes) VALUES (424242, 31337)"));
        db->close();
    }
    const QString source = QDir(dir.path()).filePath(QStringLiteral("books.db"));
    const QString target = QDir(dir.path()).filePath(QStringLiteral("template.db"));
    QString error;
    ASSERT_TRUE(package_files::copy_package_database(source, target, &error)) << error.toStdString();
    EXPECT_EQ(count_rows(target, QStringLiteral("bank_line_changes")), 0);
    // The bank line itself has to survive, which shows that only the counts were cleared.
    EXPECT_EQ(count_rows(target, QStringLiteral("bank_transactions")), 1);

    // A template in place, with nothing else to strip, written to once more.
    SqliteConnection(target).execute(QStringLiteral(
        "INSERT INTO bank_transactions (bank_account_id, transaction_date, amount) "
        "SELECT bank_account_id, '2026-11-03', 5 FROM bank_transactions"));
    // The insert alone has made a count row again, so the template still keeps its counts after
    // being stripped. Without this row the next check would prove nothing.
    ASSERT_EQ(count_rows(target, QStringLiteral("bank_line_changes")), 1);
    // Strips the file in place, without a copy, and must clear the counts even though an earlier
    // pass already removed everything else.
    ASSERT_TRUE(package_files::strip_package_database(target, &error)) << error.toStdString();
    EXPECT_EQ(count_rows(target, QStringLiteral("bank_line_changes")), 0);
    EXPECT_EQ(count_rows(target, QStringLiteral("bank_transactions")), 2);
}
