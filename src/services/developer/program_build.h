#pragma once

#include "documents/user_interaction.h"
#include "services/developer/package_files.h"
#include "services/developer/packager.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class DatabaseService;

// The build of the packaged program: the publication folder's templates and pictures, the list
// of files the package carries and the packager's inputs. The packager itself runs elsewhere
// (BuildThread).
namespace program_build {

enum class BuildMode { Plain, Installer, Portable };

// The root of the program's source tree; tests point it at a folder of their own.
QString project_root();
void set_project_root(const QString& folder);

QString publication_dir(const QString& project_root);

// The entry point: "src/main.cpp" first, then the other names a tree may use; empty when none.
QString find_entry_point(const QString& project_root);

// Where a build takes its demo template from. A demo database in Assets/DB wins whatever the
// demo choice; "none" packs a template left in the publication folder, if any.
struct DemoSource {
    enum class Kind { None, AssetsDb, File, Profile, Missing };
    Kind kind = Kind::None;
    // The demo choice, "current" when it was empty.
    QString choice;
    // The file copied as the template (AssetsDb, File, and None when one is left over).
    QString path;
    // The profile a template is built from (Profile).
    QJsonObject profile;
};
DemoSource plan_demo_source(DatabaseService& db, const QString& demo_choice, const QString& project_root);

// The checklist shown before a build: its text, and whether every item was found.
struct Checklist {
    QString text;
    bool all_found = true;
};
Checklist build_checklist(const package_files::LiveTemplatePlan& live, const DemoSource& demo);

struct Request {
    QString project_root;
    QString output_dir;
    BuildMode mode = BuildMode::Plain;
    // The demo choice of the Publication tab; empty counts as "current".
    QString demo_choice;
    // The live template, as planned from the live choice (and agreed to when it copies books).
    package_files::LiveTemplatePlan live;
    QString entry_point;
};

struct Preparation {
    // "Cannot Build – No Live DB": nothing is to be packaged.
    bool aborted = false;
    // Boxes to show, in order (warnings on the way, the abort's critical message).
    QVector<UserMessage> messages;
    // The files the package carries, as they were recorded.
    QStringList packaged_files;
    PackagerInputs inputs;
};

// Steps on the GUI thread before the packager runs. `progress` shows a text while the demo is
// packaged and an empty text when that ends.
Preparation prepare_build(DatabaseService& db, const Request& request,
                          const std::function<void(const QString&)>& progress = {});

// The messages of the completion handler for a plain build: the program file's name in the
// output folder, then the return code's message.
QString program_file_name();
UserMessage plain_build_message(const QString& output_dir, const QString& stdout_text);
UserMessage failed_build_message(int returncode, const QString& stdout_text, const QString& stderr_text);

}  // namespace program_build
