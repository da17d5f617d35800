#pragma once

#include "installation/runtime_environment.h"

#include <QString>

#include <optional>

class DatabaseService;

// First-run deployment of the packaged build: the template databases carried with the program
// are put into the per-user data folder when the databases there are missing or empty.

// What the last deployment found and did.
struct PortableDeployStatus {
    bool had_existing_demo = false;  // already there with at least 10 chart accounts
    bool had_existing_live = false;
    bool deployed_demo = false;      // a template was copied in this run
    bool deployed_live = false;
};

// Does nothing outside the packaged build. Each database is put in place once, from the file it
// is to be, after its copy was kept in OriginalDBs and the template handed over, so a start cut
// short at any step leaves the next to take it in whole. The deployment takes its turn at the
// data folder (IntakeTurn): a start that waited for another's reports no existing data, since
// what it finds is what that start put in place or tells of itself.
void deploy_portable_dbs();

// A portable copy leaves a template it took in to the data folder: the file beside its executable
// is removed once taken. An installed copy keeps its templates for the next user, and a file
// elsewhere is never removed.
void hand_over_template(const QString& path, const RuntimeEnvironment& environment = RuntimeEnvironment::current());

// Absent until a deployment has run in the packaged build.
std::optional<PortableDeployStatus> get_portable_deploy_status();

// The databases a build of the packaged program packs; empty when there is none.
QString get_live_db_for_build(const QString& project_root = QString(), qint64 min_size = 400000);
QString get_demo_db_for_build(const QString& project_root = QString());

// A database that is missing, unreadable, lacks a chart of accounts or holds fewer accounts than
// this is replaced by a template; a busy one is kept.
constexpr qint64 kMinimumChartAccounts = 10;
// A live template smaller than this is a skeleton.
constexpr qint64 kFullLiveTemplateBytes = 400000;

bool database_needs_template(const QString& db_path);

// The packaged build's check of a database file before it is opened: a file that needs a
// template gets one from the bundle or the executable's folder (a small live template gives
// way to a saved default), and the user's file is moved aside, never overwritten.
void prepare_packaged_database_file(const QString& db_path, const QString& db_name);

// A new live database of the packaged build takes its first chart of accounts and categories
// from a demo database, so both modes start alike. Writes in the caller's transaction; false,
// with nothing written, when no demo database with accounts was found or the copy failed, and
// the default chart file is to be loaded instead.
bool copy_chart_from_demo_database(DatabaseService& db);
