/*
 * Searches the books for account codes that the chart lacks and shows them in a read-only table.
 * track_ghost_coa does the search first and opens the dialog only when there is something to list;
 * an empty result or an error gets a message box instead. The dialog copies the figures into table
 * cells while it is built and keeps no link to the list.
 */
#include "windows/admin/ghost_accounts_dialog.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

GhostAccountsDialog::GhostAccountsDialog(const QVector<admin_chart_tools::GhostAccount>& ghosts, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ghost CoA Accounts"));
    resize(700, 500);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Found %1 ghost account(s):").arg(ghosts.size()), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(heading);

    table = new QTableWidget(ghosts.size(), 5, this);
    table->setHorizontalHeaderLabels({QStringLiteral("Account Code"), QStringLiteral("Bank Transactions"),
                                      QStringLiteral("Journal Entries"), QStringLiteral("Bank Accounts"),
                                      QStringLiteral("Total Usage")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    for (int row = 0; row < ghosts.size(); ++row) {
        const admin_chart_tools::GhostAccount& ghost = ghosts.at(row);
        // The order must match the headings from the second column on, since column 0 holds the
        // code. Column 2, "Journal Entries", therefore shows counts[1], the journal lines.
        const int counts[] = {ghost.bank_transactions, ghost.journal_lines, ghost.bank_accounts, ghost.total()};
        table->setItem(row, 0, new QTableWidgetItem(ghost.code));
        for (int column = 1; column <= 4; ++column)
            table->setItem(row, column, new QTableWidgetItem(QString::number(counts[column - 1])));
    }
    // The first four columns are as wide as their text, and the last takes the remaining width so
    // that the table fills the dialog.
    for (int column = 0; column < 4; ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(table);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

// The parent is used for the message boxes as well as for the dialog.
void track_ghost_coa(QWidget* parent, DatabaseService& db)
{
    QVector<admin_chart_tools::GhostAccount> ghosts;
    try {
        ghosts = admin_chart_tools::find_ghost_accounts(db);
    } catch (const std::exception& error) {
        user_interaction().critical(parent, QStringLiteral("Error"),
                                    QStringLiteral("Failed to track ghost CoA:\n") + error_text(error));
        return;
    }
    if (ghosts.isEmpty()) {
        user_interaction().information(
            parent, QStringLiteral("No Ghost Accounts"),
            QStringLiteral("No ghost accounts found. All referenced account codes exist in Chart of Accounts."));
        return;
    }
    // The dialog can live on the stack because exec() returns only once it is closed.
    GhostAccountsDialog dialog(ghosts, parent);
    dialog.exec();
}
