#pragma once

#include "documents/user_interaction.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

// Files that go into a package: template databases made safe to hand out, branding carried
// across, and pictures named by settings.
namespace package_files {

inline const QString kDemoTemplate = QStringLiteral("bookkeeping_demo_default.db");
inline const QString kLiveTemplate = QStringLiteral("bookkeeping_live_default.db");
constexpr qint64 kLiveTemplateBytes = 400000;
// A live database of Assets/DB and the macOS folder's live copy: 400 KiB.
constexpr qint64 kLiveTemplateKiB = 409600;

// The app settings a template keeps: what the program's own pages set up for the books and the
// product (branding, the published program's switches, document numbering and wording, the
// header's logo size, the exchange-rate service, the demo dataset the demo reset puts back).
const QStringList& package_setting_keys();

// A picture path as a package carries it: a path of the makers' machine (absolute, under "~"
// or on a drive) becomes the file's name, which is where the build packs the picture, beside
// the program. Web addresses and relative paths stay as they are.
QString packaged_picture_path(const QString& stored);

// Copies a database for a package and strips what belongs to the makers' machine and their use
// of it: users, their rights, the mail accounts and the documents' activity log (who was signed
// in, whom they e-mailed; the rows the demo fill's payments write go with them) and the counts of
// each bank account's line writes go, login is switched off (the administrator is made on the user's
// machine), and every app setting but package_setting_keys goes (backups, start-up mode,
// publication choices, the developer tools' dates and counts, a stored copy of the user guide).
// In every table, and in the demo dataset the demo reset puts back, the company logo's path
// becomes the picture's name and every other "..._path" column (the attachments, whose files
// never ship) is emptied; every id counter falls back to the highest id the file still holds.
// Deleted rows are overwritten, not left in free pages. What else the demo generator wrote stays.
bool copy_package_database(const QString& source, const QString& target, QString* error = nullptr);
// The same on a file already in place.
bool strip_package_database(const QString& path, QString* error = nullptr);

// What a package's live template is made from, chosen by the live choice: "none" a new, empty
// live database made by the program's own schema and defaults; "current" a copy of the live
// database in use; "default" a copy of the saved default live dataset (else the one in
// Assets/DB). Any other value counts as "none": the makers' books go out only when named.
struct LiveTemplatePlan {
    QString choice = QStringLiteral("none");
    // The database copied; empty for a new one.
    QString source;
    // The source's company and its number of journals, for the question before the build.
    QString company;
    qint64 journals = 0;
    // The named database is missing or too small: the box that stops the packaging.
    std::optional<UserMessage> refusal;

    bool copies_books() const { return !source.isEmpty(); }
};
LiveTemplatePlan plan_live_template(const QString& choice, const QString& project_root,
                                    qint64 min_size = kLiveTemplateBytes);
// The question asked before a package carries a copy of the source's books (No the default).
QString live_template_question_title();
QString live_template_question(const LiveTemplatePlan& plan);
// Writes the plan's template to `target` (replacing it), stripped as every package database.
bool write_live_template(const LiveTemplatePlan& plan, const QString& target, QString* error = nullptr);

// The 18 branding settings, in the order they are copied from the demo to the live template.
const QStringList& branding_setting_keys();
// Copies each of them that the demo template holds with a non-blank value; returns the count.
int copy_branding_settings(const QString& demo_template, const QString& live_template);

// Fills "software_icon" and "developer_logo" of the file's `branding_assets` (made when
// missing) from the bytes given, only where the file holds no non-empty blob for the key.
void fill_branding_blobs(const QString& db_path, const QByteArray& software_icon, const QByteArray& developer_logo);
QByteArray read_file_bytes(const QString& path);

// A file a setting names counts as a picture only with a picture extension and when it loads
// as one: a setting cannot make the build copy a source file or a template.
bool is_picture_file(const QString& path);

// What the makers' project folder may publish (the source archive, the macOS folder, the
// program's Assets): never a copy of books, a build or what their machine leaves beside the
// sources. Withheld, whatever the letter case: hidden files and folders; every SQLite file (a
// name ending ".db", "-wal", "-shm", "-journal" or in a staging copy's ".part", or a file
// beginning with SQLite's own bytes, whatever its name); every build tree (a folder holding a
// "CMakeCache.txt", or named "build" or "dist") and build output (".o", ".obj", ".exe", ".spec");
// logs; backup folders ("Backups"); "web_demo" and "node_modules"; earlier portable archives.
bool withheld_from_publication(const QFileInfo& entry);
// The files below `folder` that may be published, as paths relative to it, folder by folder in
// name order; a withheld folder goes with all it holds, and links are never followed.
QStringList publishable_files(const QString& folder);
// The files of another's making among a package's paths: the CA bundle ("cacert.pem").
QStringList ca_bundles_among(const QStringList& paths);

// The holder of the rights in a package: the developer's name as the sidebar shows it (the demo
// database's setting, else Assets), else `fallback`.
QString copyright_holder(const QString& fallback);
// The copyright notice of a package, in Debian's machine-readable form: every file under the
// holder's copyright, but the CA bundles (`ca_bundles`, their paths in the package; none when the
// package carries none), which are the Mozilla CA list under the Mozilla Public License 2.0.
// `contact` (the maintainer) is named when given. The Debian package's copyright file and the
// portable packages' READMEs carry it.
QString copyright_notice(const QString& holder, int year, const QString& contact, const QStringList& ca_bundles);

// The certificates of the Mozilla CA list as Debian's ca-certificates package ships them, one
// file each.
inline const QString kMozillaCaFolder = QStringLiteral("/usr/share/ca-certificates/mozilla");
// Writes the CA bundle a package carries: the Mozilla CA list as the distribution ships it, never
// the bundle this machine assembled, which also holds any certificate its owners added (a
// company's own authority would then be trusted by every user of the package). False, with the
// reason, when the folder holds no certificate.
bool write_ca_bundle(const QString& target, QString* error = nullptr, const QString& folder = kMozillaCaFolder);

// A file of at least `min_size` bytes.
bool is_file_of_size(const QString& path, qint64 min_size);
// The first of the paths that is a file; empty when none is.
QString first_existing(const QStringList& candidates);

}  // namespace package_files
