/*
 * Decides whether the start-up should tell the user that existing databases are being reused, and
 * builds the wording of that message. The decision depends only on the arguments, while the text
 * looks up the product data folder each time it is built.
 */
#include "services/shell/existing_data_notice.h"

#include "installation/data_folders.h"

#include <QDir>

bool should_show_existing_data_notice(const std::optional<PortableDeployStatus>& status,
                                      const RuntimeEnvironment& environment)
{
    if (!environment.packaged || !status)
        return false;
    // Either database alone is enough: a live one without a demo one still brings the notice.
    if (!status->had_existing_live && !status->had_existing_demo)
        return false;
    return !environment.is_installed_location(environment.executable_dir);
}

QString existing_data_notice_title() { return QStringLiteral("Existing Data Detected"); }

QString existing_data_notice_text()
{
    // Both paths are shown with the platform's own separators, since Qt joins paths with forward
    // slashes.
    const QDir product(get_product_data_dir());
    return QStringLiteral("Existing bookkeeping data was found on this machine.\n\n"
                          "This portable EXE will reuse your current data in:\n  ") +
           QDir::toNativeSeparators(product.filePath(QStringLiteral("Live Data"))) + QStringLiteral("\n  ") +
           QDir::toNativeSeparators(product.filePath(QStringLiteral("Demo Data"))) +
           QStringLiteral("\n\nNo existing databases have been overwritten.\n\n"
                          "If you want a completely fresh test database, first back up your data, then follow the "
                          "'Uninstallation and Reinstallation' steps on the download page to remove old EXE "
                          "databases before running this portable version.");
}
