#pragma once

#include <QtGlobal>

#include <optional>

class DatabaseService;
class QWidget;

namespace banking {
struct BankCsvExport;
}

// The register's CSV and PDF of one account, and the account list to print. Each reads the
// database it is handed; boxes and file dialogs open over `parent`.
class BankRegisterExport {
public:
    explicit BankRegisterExport(QWidget* parent) : parent_(parent) {}

    // Nothing without an account: the service says why.
    void export_csv(DatabaseService& db, std::optional<qint64> account_id);
    void export_pdf(DatabaseService& db, std::optional<qint64> account_id);
    void print_data(DatabaseService& db);

private:
    QWidget* parent_;

    // The company, the account and the count, asked before the file dialog.
    bool _confirm_csv_export(const banking::BankCsvExport& data);
};
