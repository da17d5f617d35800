#pragma once

#include <QString>

struct CoaValidationResult {
    bool success = false;
    QString error;
};

// Checks that a backup (`source_db_path`) still holds every active system-default category and
// account of the live database (`target_db_path`) before it may replace it. Extra categories or
// accounts in the backup do not matter. Never throws.
CoaValidationResult validate_coa_for_restore(const QString& source_db_path, const QString& target_db_path);
