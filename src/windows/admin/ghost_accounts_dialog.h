#pragma once

#include "services/admin/chart_tools.h"

#include <QDialog>
#include <QVector>

class QTableWidget;

namespace testing_support {
class GhostAccountsDialogDriver;
}

// "Ghost CoA Accounts": the codes the books use that the chart lacks, with their usage.
class GhostAccountsDialog : public QDialog {
    Q_OBJECT
public:
    GhostAccountsDialog(const QVector<admin_chart_tools::GhostAccount>& ghosts, QWidget* parent = nullptr);

private:
    friend class testing_support::GhostAccountsDialogDriver;

    QTableWidget* table = nullptr;
};

class DatabaseService;

// The ghost-account finder of the admin and developer pages: the report dialog, or the message
// that there is none, or the error.
void track_ghost_coa(QWidget* parent, DatabaseService& db);
