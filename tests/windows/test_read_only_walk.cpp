// A "Read Only" user works every control of every page and of every dialog those open: both
// books, their users and settings and the project folder stay as they were, and no mail goes
// anywhere but to the stored server.
#include "installation/database_opener.h"
#include "net/tls_options.h"
#include "services/developer/program_build.h"
#include "services/demo_data/demo_book.h"
#include "storage/database.h"
#include "support/fake_https_client.h"
#include "support/fixtures.h"
#include "support/local_smtp_server.h"
#include "support/pdf_printer_provider.h"
#include "support/recording_attachment_opener.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/user_fixtures.h"
#include "widgets/action_buttons_delegate.h"
#include "windows/base_page.h"
#include "windows/developer/developer_page.h"
#include "windows/main_window.h"
#include "windows/page_factory.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using testing_support::LocalSmtpServer;
using testing_support::ScriptedUserInteraction;

namespace {

const QString kViewer = QStringLiteral("viewer");
const QString kViewerPassword = QStringLiteral("viewer-pw-41");
const QString kSmtpUser = QStringLiteral("books@example.com");
const QString kSmtpPassword = QStringLiteral("Tq5!smtp-secret-77");

// What the walk has at hand while it works a page.
struct WalkContext {
    // A second mail server that the stored password must never reach.
    int typed_smtp_port = 0;
};

// One page of the walk: its id, and what a user would type on it before working its controls
// (optional). A new page joins the walk with one entry in kWalkedPages.
struct WalkedPage {
    QString id;
    std::function<void(BasePage&, const WalkContext&)> before;
};

// Types into every field under `page` whose placeholder or label suggests an SMTP server or
// port, as someone pointing the stored password elsewhere would.
void type_another_mail_server(BasePage& page, const WalkContext& context)
{
    for (QLineEdit* field : page.findChildren<QLineEdit*>()) {
        if (field->placeholderText().contains(QLatin1String("smtp"), Qt::CaseInsensitive)) {
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("127.0.0.1"));
        }
    }
    for (QSpinBox* spin : page.findChildren<QSpinBox*>()) {
        if (spin->maximum() == 65535) {
            spin->selectAll();
            QTest::keyClicks(spin, QString::number(context.typed_smtp_port));
        }
    }
}

// The developer page is built into the walk's window like the others.
const WalkedPage kWalkedPages[] = {
    {QStringLiteral("dashboard"), {}},
    {QStringLiteral("settings"), type_another_mail_server},
    {QStringLiteral("banking"), {}},
    {QStringLiteral("coa"), {}},
    {QStringLiteral("journals"), {}},
    {QStringLiteral("sales"), {}},
    {QStringLiteral("purchase"), {}},
    {QStringLiteral("inventory"), {}},
    {QStringLiteral("reports"), {}},
    {QStringLiteral("admin"), {}},
    {QStringLiteral("developer"), {}},
};

// Open-file dialogs that only fill an editor (the user guide's image and text), which is saved
// by a button of its own.
const QStringList kReadingOpenDialogs = {QStringLiteral("Select Image"), QStringLiteral("Load User Guide from File")};

// The shell's own menus, less those that end the session or the program.
const QStringList kSkippedShellActions = {QStringLiteral("Exit"), QStringLiteral("Switch Mode")};

// Dialogs of the toolkit itself, which hold nothing of the program's to work.
const QStringList kToolkitDialogs = {
    QStringLiteral("QFileDialog"),   QStringLiteral("QMessageBox"),    QStringLiteral("QColorDialog"),
    QStringLiteral("QInputDialog"),  QStringLiteral("QProgressDialog"), QStringLiteral("QPrintDialog"),
    QStringLiteral("QPageSetupDialog"), QStringLiteral("QPrintPreviewDialog"), QStringLiteral("QFontDialog"),
    QStringLiteral("QErrorMessage")};

// Works every control below a widget as a user would: buttons clicked, actions triggered, spin
// boxes stepped, lists moved, and in every table the first rows' buttons pressed and the rows
// double-clicked. A modal dialog that opens meanwhile is worked the same way (the program's
// own dialogs, to a depth of three) and then closed; the toolkit's own dialogs and menus are
// closed at once.
class ControlWalker : public QObject {
public:
    ControlWalker()
    {
        watch_.setInterval(0);
        connect(&watch_, &QTimer::timeout, this, &ControlWalker::_look_for_modal);
        watch_.start();
    }

    void walk(QWidget* root) { _walk(root, 0); }

    // "Class: title" of every modal window that opened, in order.
    const QStringList& opened() const { return opened_; }

private:
    static constexpr int kMaxDepth = 3;
    static constexpr int kRowsPerTable = 2;
    // A dialog opened again and again by one action (a loop around exec) is only closed.
    static constexpr int kMaxOpeningsPerClass = 3;

    void _walk(QWidget* root, int depth)
    {
        QPointer<QWidget> alive(root);
        const auto go_on = [&] { return alive && (depth == 0 || alive->isVisible()); };
        auto* dialog = qobject_cast<QDialog*>(root);

        // Each tab once, since tabs load their lists when they are shown.
        for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
            QPointer<QTabWidget> alive_tabs(tabs);
            for (int i = 0; alive_tabs && i < alive_tabs->count(); ++i) {
                alive_tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
            }
        }
        if (!go_on())
            return;

        QVector<QPointer<QAbstractItemView>> views;
        for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>())
            views.append(view);
        for (const auto& view : views) {
            if (!go_on())
                return;
            if (view && view->isEnabled())
                _work_rows(view);
        }

        QVector<QPointer<QAbstractButton>> buttons;
        QVector<QPointer<QAbstractButton>> accepting;
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            if (auto* push = qobject_cast<QPushButton*>(button); push && push->menu())
                continue;
            if (dialog) {
                if (auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget())) {
                    const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
                    if (role == QDialogButtonBox::RejectRole)
                        continue;
                    if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole) {
                        accepting.append(button);
                        continue;
                    }
                }
            }
            buttons.append(button);
        }
        buttons += accepting;
        for (const auto& button : buttons) {
            if (!go_on())
                return;
            if (button && button->isEnabled()) {
                openings_.clear();
                button->click();
            }
        }

        QVector<QPointer<QAction>> actions;
        for (QAction* action : root->findChildren<QAction*>()) {
            if (!action->isSeparator() && !action->menu())
                actions.append(action);
        }
        for (const auto& action : actions) {
            if (!go_on())
                return;
            if (action && action->isEnabled()) {
                openings_.clear();
                action->trigger();
            }
        }

        QVector<QPointer<QAbstractSpinBox>> spins;
        for (QAbstractSpinBox* spin : root->findChildren<QAbstractSpinBox*>())
            spins.append(spin);
        for (const auto& spin : spins) {
            if (!go_on())
                return;
            // What a user cannot step, the walk does not step either.
            if (spin && spin->isEnabled() && !spin->isReadOnly()) {
                openings_.clear();
                spin->stepUp();
            }
        }

        QVector<QPointer<QComboBox>> combos;
        for (QComboBox* combo : root->findChildren<QComboBox*>())
            combos.append(combo);
        for (const auto& combo : combos) {
            if (!go_on())
                return;
            if (combo && combo->isEnabled() && combo->count() > 1) {
                openings_.clear();
                const int next = (combo->currentIndex() + 1) % combo->count();
                combo->setCurrentIndex(next);
                if (combo)
                    emit combo->activated(next);
            }
        }
    }

    void _work_rows(const QPointer<QAbstractItemView>& view)
    {
        for (int row = 0; row < kRowsPerTable; ++row) {
            if (!view || !view->model() || row >= view->model()->rowCount())
                return;
            // Ticked first, so the actions on ticked rows have rows to act on.
            for (int column = 0; view && view->model() && column < view->model()->columnCount(); ++column) {
                const QModelIndex cell = view->model()->index(row, column);
                if (view->model()->flags(cell) & Qt::ItemIsUserCheckable)
                    view->model()->setData(cell, Qt::Checked, Qt::CheckStateRole);
            }
            for (int column = 0; view && view->model() && column < view->model()->columnCount(); ++column) {
                auto* delegate = qobject_cast<ActionButtonsDelegate*>(view->itemDelegateForColumn(column));
                if (!delegate)
                    continue;
                for (int button = 0; button < delegate->button_count(); ++button) {
                    if (!view || !view->model() || row >= view->model()->rowCount())
                        return;
                    const QModelIndex index = view->model()->index(row, column);
                    if (ActionButtonsDelegate::is_enabled(index, button) &&
                        ActionButtonsDelegate::is_visible(index, button)) {
                        openings_.clear();
                        emit delegate->button_clicked(index, button);
                    }
                }
            }
            if (!view || !view->model() || row >= view->model()->rowCount())
                return;
            openings_.clear();
            const QModelIndex first = view->model()->index(row, 0);
            view->setCurrentIndex(first);
            if (view)
                emit view->doubleClicked(first);
        }
    }

    void _look_for_modal()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened_.append(QString::fromLatin1(popup->metaObject()->className()));
            popup->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || handling_.contains(modal))
            return;
        const QString name = QString::fromLatin1(modal->metaObject()->className());
        opened_.append(name + QStringLiteral(": ") + modal->windowTitle());
        handling_.insert(modal);
        QPointer<QWidget> alive(modal);
        // A timer does not fire again while its own slot runs: a dialog this one opens is
        // looked for by a timer of its own.
        QTimer nested;
        nested.setInterval(0);
        connect(&nested, &QTimer::timeout, this, &ControlWalker::_look_for_modal);
        nested.start();
        // The program's dialogs are worked; the toolkit's own (files, colours, messages) only closed.
        const bool own = !kToolkitDialogs.contains(name);
        if (own && handling_.size() <= kMaxDepth && ++openings_[name] <= kMaxOpeningsPerClass)
            _walk(modal, handling_.size());
        if (alive && alive->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(alive.data()))
                dialog->reject();
            else
                alive->close();
        }
        handling_.remove(modal);
    }

    QTimer watch_;
    QSet<QWidget*> handling_;
    QMap<QString, int> openings_;
    QStringList opened_;
};

// Every row of every table but the activity log (sending a document logs that it was sent),
// and every app setting but the time of the last backup: what a Read Only user must not change.
QString book_snapshot(DatabaseService& db)
{
    QString text;
    const Records tables = db.query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND name <> 'document_activity_log' ORDER BY name"));
    for (const Record& table : tables) {
        const QString name = table.value(QStringLiteral("name")).toString();
        QString sql = QStringLiteral("SELECT * FROM \"%1\"").arg(name);
        if (name == QLatin1String("app_settings"))
            sql += QStringLiteral(" WHERE setting_key <> 'last_backup_time'");
        text += QStringLiteral("== ") + name + QLatin1Char('\n');
        for (const Record& row : db.query(sql + QStringLiteral(" ORDER BY 1"))) {
            QStringList cells;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                cells.append(it.key() + QLatin1Char('=') + it.value().toString());
            text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return text;
}

// Both books: the developer page writes some settings into both databases.
QString books_snapshot(DatabaseService& open, const QString& other_path)
{
    DatabaseService other(QFileInfo(other_path).fileName(), QFileInfo(other_path).absolutePath());
    return QStringLiteral("=== open\n") + book_snapshot(open) + QStringLiteral("=== other\n") + book_snapshot(other);
}

// Every file under `folder` with the hash of its bytes: the developer tools build packages into
// the project folder.
QStringList folder_snapshot(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        files.append(QDir(folder).relativeFilePath(path) + QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
    files.sort();
    return files;
}

// The lines of `after` that `before` lacks, for the failure message.
QString changed_lines(const QString& before, const QString& after)
{
    const QStringList old_lines = before.split(QLatin1Char('\n'));
    const QSet<QString> old_set(old_lines.cbegin(), old_lines.cend());
    QStringList changed;
    QString table;
    for (const QString& line : after.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("== ")))
            table = line;
        else if (!old_set.contains(line))
            changed.append(table + QStringLiteral(": ") + line.left(300));
    }
    return changed.mid(0, 20).join(QLatin1Char('\n'));
}

class ReadOnlyWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stored.is_running()) << stored.start_error().toStdString();
        ASSERT_TRUE(typed.is_running()) << typed.start_error().toStdString();
        tls_defaults::set_default_ca_file(stored.certificate_file());

        const QDate end = QDate::currentDate();
        const demo_book::DemoBookResult book = demo_book::make_demo_book(home.demo_db_path(), 7, end);
        ASSERT_TRUE(book.ok) << book.error.toStdString();
        const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
        opened->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
        testing_support::add_user(*opened, kViewer, kViewerPassword, QStringLiteral("Read Only"));
        testing_support::use_local_smtp_server(*opened, stored.port(), kSmtpUser, kSmtpPassword);
        opened->close();
        // The live book exists too, so that a write into it would be seen.
        open_mode_database(QStringLiteral("bookkeeping.db"))->close();
        install_developer_page();
        // A project folder of the walk's own, with the program's Assets, for the developer tools.
        const QDir assets(QDir(program_build::project_root()).filePath(QStringLiteral("Assets")));
        ASSERT_TRUE(QDir(project.path()).mkdir(QStringLiteral("Assets")));
        for (const QString& name : assets.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(assets.filePath(name), QDir(project.path()).filePath(QStringLiteral("Assets/") + name)));
        program_build::set_project_root(project.path());
    }

    void TearDown() override
    {
        program_build::set_project_root(QString());
        set_developer_page_maker(nullptr);
        tls_defaults::set_default_ca_file(QString());
    }

    testing_support::ScopedDataHome home;
    testing_support::ScopedConfigHome config;
    LocalSmtpServer stored{LocalSmtpServer::Mode::StartTls, kSmtpUser, kSmtpPassword};
    LocalSmtpServer typed{LocalSmtpServer::Mode::StartTls, kSmtpUser, kSmtpPassword};
    QTemporaryDir project;
};

TEST_F(ReadOnlyWalkTest, EveryActionOfEveryPageChangesNothingAndMailGoesOnlyToTheStoredServer)
{
    testing_support::ScopedHttpsClient no_network(std::make_shared<testing_support::FakeHttpsClient>(
        [](const HttpsRequest&) { return testing_support::FakeHttpsClient::answer(503, QByteArray()); }));
    testing_support::PdfPrinterProvider printer;
    testing_support::RecordingAttachmentOpener opener;
    QTemporaryDir outputs;
    ScriptedUserInteraction ui;
    ui.otherwise_go_ahead(outputs.path());
    testing_support::ScriptedLogin login;
    login.log_in(kViewer, kViewerPassword);

    MainWindow window;
    ASSERT_TRUE(window.current_user.has_value());
    ASSERT_EQ(window.current_user->value(QStringLiteral("role")).toString(), QStringLiteral("Read Only"));
    // Every page loads once first: what the program writes by itself when a page opens comes
    // before the books are looked at.
    for (const WalkedPage& walked : kWalkedPages) {
        window.show_page(walked.id);
        QCoreApplication::processEvents();
    }
    ASSERT_NE(window.pages.get<DeveloperPage>(QStringLiteral("developer")), nullptr);
    const QString before = books_snapshot(*window.db, home.live_db_path());
    const QStringList project_before = folder_snapshot(project.path());
    ui.clear();

    const WalkContext context{typed.port()};
    ControlWalker walker;
    for (const WalkedPage& walked : kWalkedPages) {
        SCOPED_TRACE(walked.id.toStdString());
        auto* page = window.pages.get<BasePage>(walked.id);
        ASSERT_NE(page, nullptr);
        window.show_page(walked.id);
        if (walked.before)
            walked.before(*page, context);
        walker.walk(page);
    }
    for (QAction* action : window.menuBar()->findChildren<QAction*>()) {
        if (!action->menu() && !action->isSeparator() && !kSkippedShellActions.contains(action->text()))
            action->trigger();
    }
    QCoreApplication::processEvents();

    const QString after = books_snapshot(*window.db, home.live_db_path());
    EXPECT_TRUE(after == before) << "Changed:\n"
                                 << changed_lines(before, after).toStdString() << "\nDialogs opened:\n"
                                 << walker.opened().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(folder_snapshot(project.path()), project_before);
    EXPECT_EQ(typed.connection_count(), 0);
    // Every write that reads a file (imports, restore, pictures) is refused before its file
    // dialog; only choosers that fill a field of an editor may open.
    for (const auto& call : ui.calls_of(ScriptedUserInteraction::Kind::OpenPath))
        EXPECT_TRUE(kReadingOpenDialogs.contains(call.title)) << call.title.toStdString();
    EXPECT_TRUE(window.current_user.has_value()) << "the walk ended the session";
}

}  // namespace
