// corvella_demo_book: writes the sample company's demo book into a new database file.
#include "core/dates.h"
#include "services/demo_data/demo_book.h"
#include "services/demo_data/demo_data.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// Kept as a template: `main` puts the default seed in for %1 before any of it is shown.
const char* const usage =
    "Usage: corvella_demo_book [--seed N] [--end YYYY-MM-DD] OUTPUT.db\n"
    "\n"
    "Writes a new database file holding the demo company: a year of sample books ending on\n"
    "--end (default today), drawn from --seed (default %1), with two inter-bank transfers.\n"
    "An existing OUTPUT.db is refused; on failure nothing is left behind. Prints the trial\n"
    "balance totals.\n";

// Returns the exit status as well as printing, so that `main` can leave with `return fail(...)`
// from any point.
int fail(const QString& text)
{
    QTextStream(stderr) << text << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString help = QString::fromLatin1(usage).arg(DemoDataGenerator::default_seed);
    // The program's own name comes first in the list and is dropped.
    QStringList args = app.arguments().mid(1);
    quint32 seed = DemoDataGenerator::default_seed;
    QDate end = QDate::currentDate();
    QString output;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            QTextStream(stdout) << help;
            return 0;
        }
        if (arg == QLatin1String("--seed") || arg == QLatin1String("--end")) {
            if (i + 1 >= args.size())
                return fail(arg + QStringLiteral(" needs a value.\n\n") + help);
            // Steps past the value, so that the loop does not read it as an argument of its own:
            // `--seed 7 out.db` goes on at `out.db`. Whatever follows the option is its value,
            // even `--help`.
            const QString value = args.at(++i);
            if (arg == QLatin1String("--seed")) {
                bool ok = false;
                // Fails for -1, 4294967296 and `abc` alike, since none of them fits a quint32.
                seed = value.toUInt(&ok);
                if (!ok)
                    return fail(QStringLiteral("--seed takes a whole number from 0 to 4294967295."));
            } else {
                end = date_from_text(value);
                if (!end.isValid())
                    return fail(QStringLiteral("--end takes a date as YYYY-MM-DD."));
            }
            continue;
        }
        // Known options have been dealt with above, so a dash here means an unknown one; a second
        // path is refused rather than replacing the first.
        if (arg.startsWith(QLatin1Char('-')) || !output.isEmpty())
            return fail(QStringLiteral("Unexpected argument: ") + arg + QStringLiteral("\n\n") + help);
        output = arg;
    }
    if (output.isEmpty())
        return fail(help);

    const demo_book::DemoBookResult result = demo_book::make_demo_book(output, seed, end);
    if (!result.ok)
        return fail(QStringLiteral("ERROR: ") + result.error);
    // Fixed notation with two decimals: 1234.5 prints as 1234.50.
    QTextStream(stdout) << QStringLiteral("Trial balance: debits %1, credits %2\n")
                               .arg(result.debits, 0, 'f', 2)
                               .arg(result.credits, 0, 'f', 2);
    return 0;
}
