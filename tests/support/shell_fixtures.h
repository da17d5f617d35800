#pragma once

#include "support/fixtures.h"
#include "windows/page_factory.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class DatabaseService;
class MainWindow;

namespace testing_support {

// Points the per-user data folder (XDG_DATA_HOME) at a fresh temporary folder while alive, so
// the demo and live databases a main window opens are this test's own.
class ScopedDataHome {
public:
    ScopedDataHome() : folder_("XDG_DATA_HOME") {}
    QString path() const { return folder_.path(); }
    QString demo_db_path() const;
    QString live_db_path() const;

private:
    ScopedFolderVariable folder_;
};

// Stores an app setting in one of the mode databases before a main window opens it.
void store_app_setting(const QString& db_name, const QString& key, const QString& value);

// A database at `path` whose company is called `label`, holding `transactions` bank lines.
void make_sample_database(const QString& path, const QString& label, int transactions);
// The business_name of the database's company row; empty when there is none.
QString company_name_of(const QString& path);

// The calls the shell makes on the pages of a RecordingPageFactory, as "page.method".
struct PageCallLog {
    QStringList calls;
    // A call of this name throws a database error, as a loader hitting a broken file would.
    QString failing_call;

    void record(const QString& call);
    void clear() { calls.clear(); }
};

// Builds every page of the window's map now, as a user who has visited each would find them:
// reloads after a change reach only pages already built.
void build_every_page(MainWindow& window);

// Builds the program's page classes through subclasses that log their loaders, refresh and
// database changes instead of doing them.
PageFactory recording_page_factory(PageCallLog& log);

// What showing the built pages of `page_ids` one after another (every built page, in the map's
// order, when empty) brings about through the book events: a page that missed changes while
// hidden reloads them now. The shell's own reload of a page it shows is left out.
void reload_stale_pages(MainWindow& window, const QStringList& page_ids = {});

}  // namespace testing_support
