#include "services/shell/demo_database_setup.h"

#include "core/console.h"
#include "core/private_files.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
#include "installation/deployment.h"
#include "installation/incoming_books.h"
#include "installation/intake_turn.h"
#include "services/shell/database_problems.h"
#include "storage/database.h"
#include "storage/opening_progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void set_error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

bool demo_database_has_data(DatabaseService& demo)
{
    try {
        const Records rows = demo.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM bank_transactions) AS found"));
        return !rows.isEmpty() && rows.first().value(QStringLiteral("found")).toBool();
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: The bank lines of the demo database ") + demo.db_path() +
                       QStringLiteral(" cannot be read (") + error.message() + QStringLiteral("); it is kept as it is."));
        return true;
    }
}

QStringList demo_database_sources(const RuntimeEnvironment& environment)
{
    QStringList sources;
    if (environment.packaged) {
        sources << original_demo_db_candidates();
        const QDir bundle(environment.bundle_dir);
        sources << bundle.filePath(QStringLiteral("bookkeeping_demo_default.db"))
                << bundle.filePath(QStringLiteral("bookkeeping_demo_packaged.db"));
    }
    sources << QDir(get_product_data_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db"));
    sources.removeDuplicates();
    return sources;
}

bool fill_demo_database(const QString& target, const QString& source, const RuntimeEnvironment& environment,
                        QString* error, bool* refused)
{
    // A file placed here by anyone becomes the books the program runs on: it goes through the one
    // door of such files, which refuses what a restore refuses.
    const IncomingBook incoming = take_in_book_file(source, target, ReplacedBook::MovedAsideWhenItHoldsEntries);
    if (refused)
        *refused = !incoming.refusal.isEmpty();
    if (!incoming.placed) {
        set_error(error, incoming.refusal.isEmpty() ? incoming.error : incoming.refusal);
        return false;
    }
    hand_over_template(source, environment);
    return true;
}

std::shared_ptr<DatabaseService> initialize_demo_database(const QString& db_name,
                                                          std::optional<ReplacedDatabase>* replaced,
                                                          OpeningProgress* progress)
{
    // The demo book's copy and checks are told with the openings' steps.
    const OpeningProgressScope intake(progress);
    const RuntimeEnvironment& environment = RuntimeEnvironment::current();
    const QString folder = mode_database_folder(db_name);
    // The look for data and the fill are one turn: another start waiting meanwhile finds the
    // demo database filled, and leaves it.
    const IntakeTurn turn;
    // The file is judged as the opening leaves it: a journal a killed write left is played back,
    // a damaged file is moved aside with a notice, and one that cannot be read at all is refused
    // (the start-up names it and asks), never replaced.
    std::shared_ptr<DatabaseService> demo = open_mode_database(db_name, folder, replaced, progress);
    if (demo_database_has_data(*demo))
        return demo;
    const QStringList candidates = demo_database_sources(environment);
    QStringList sources;
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            sources.append(candidate);
    }
    if (sources.isEmpty()) {
        if (environment.packaged)
            console::print(QStringLiteral(
                "WARNING: No demo database found in EXE bundle. Demo mode will be empty. Rebuild the EXE with "
                "'Demo data to include in EXE' set to a demo profile or Default."));
        else
            console::print(QStringLiteral("WARNING: No demo book found at %1, so demo mode starts without a sample "
                                          "company. %2")
                               .arg(QDir::toNativeSeparators(candidates.constLast()),
                                    database_problems::demo_fill_advice()));
        return demo;
    }
    demo->close();
    demo.reset();
    const QString target = QDir(folder).filePath(db_name);
    // A demo book the checks refuse is told of by the start-up; the next one found is tried.
    const BookSearch search = take_in_first_book_file(sources, target, ReplacedBook::MovedAsideWhenItHoldsEntries);
    if (!search.taken.isEmpty())
        hand_over_template(search.taken, environment);
    else if (!search.error.isEmpty())
        console::print(QStringLiteral("ERROR: Could not load demo database: ") + search.error);
    if (search.taken.isEmpty())
        console::print(QStringLiteral("WARNING: No demo book could be used, so demo mode starts without a sample "
                                      "company. ") +
                       database_problems::demo_fill_advice());
    return open_mode_database(db_name, folder, replaced, progress);
}
