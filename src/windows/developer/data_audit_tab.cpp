// The "Data Audit" tab: the read-only integrity checks over a date range, one issue a row.
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "widgets/column_fit.h"
#include "windows/base_page.h"
#include "windows/developer/data_audit_tab.h"
#include "windows/developer/developer_tab_parts.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The form in which dates go to the audit service and into the settings. Saving and loading must
// share it, since load_audit_date_range parses exactly what save_audit_date_range wrote. The fifth
// of March 2024 is 2024-03-05.
const QString kIsoDate = QStringLiteral("yyyy-MM-dd");
// The form the user sees in the date fields and in the saved-range message; it is not used for
// storage.
const QString kShownDate = QStringLiteral("dd/MM/yyyy");

// Makes a date field with the shared display format and a calendar popup. It has no parent yet;
// the layout it is added to gives it one, so a caller must place it in a layout.
QDateEdit* date_field(const QDate& date)
{
    auto* field = new QDateEdit(date);
    field->setDisplayFormat(kShownDate);
    field->setCalendarPopup(true);
    return field;
}

}  // namespace

// Builds the tab from top to bottom: introduction, date range, run and reset buttons with the
// status, and the result table. No audit runs here; the table stays empty until the button is
// pressed. The fallback currency is stored for the later service calls, which take it as a
// parameter.
DataAuditTab::DataAuditTab(BasePage& page, const QString& default_currency) : page(page), default_currency(default_currency)
{
    QWidget* tab = this;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);

    auto* intro = new QLabel(QStringLiteral(
        "Data Integrity Audit\n"
        "Run cross-checks between Sales/Purchase Ledgers, Banking and the General Ledger.\n"
        "The audit is READ-ONLY – it never posts or fixes anything automatically.\n"
        "Use this to verify that invoices, bills, receipts, payments, bank balances and FX\n"
        "are all consistent with the Trial Balance and reports."));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("background-color: #e8f5e9; padding: 10px; border-radius: 5px;"));
    layout->addWidget(intro);
    layout->addWidget(developer_database_label(page));

    auto* range_group = new QGroupBox(QStringLiteral("Audit Date Range (optional)"));
    auto* range_layout = new QHBoxLayout(range_group);
    // Read once so that both ends of the range rest on the same day, even around midnight. The
    // default range is the last twelve months: 15/03/2025 gives 15/03/2024 to 15/03/2025. Where
    // the earlier month lacks the day, addMonths takes its last one, so 29/02/2024 starts at
    // 28/02/2023.
    const QDate today = QDate::currentDate();
    audit_from_date = date_field(today.addMonths(-12));
    audit_to_date = date_field(today);
    range_layout->addWidget(new QLabel(QStringLiteral("From (dd/mm/yyyy):")));
    range_layout->addWidget(audit_from_date);
    range_layout->addWidget(new QLabel(QStringLiteral("To (dd/mm/yyyy):")));
    range_layout->addWidget(audit_to_date);
    auto* save_range = new QPushButton(QStringLiteral("Save Audit Range"));
    save_range->setToolTip(QStringLiteral("Save current audit date range"));
    connect(save_range, &QPushButton::clicked, this, &DataAuditTab::save_audit_date_range);
    auto* load_range = new QPushButton(QStringLiteral("Load Audit Range"));
    load_range->setToolTip(QStringLiteral("Load previously saved audit date range"));
    connect(load_range, &QPushButton::clicked, this, &DataAuditTab::load_audit_date_range);
    range_layout->addWidget(save_range);
    range_layout->addWidget(load_range);
    range_layout->addStretch();
    layout->addWidget(range_group);

    auto* run_row = new QHBoxLayout;
    auto* run = new QPushButton(QStringLiteral("Run Data Audit"));
    connect(run, &QPushButton::clicked, this, &DataAuditTab::run_data_audit);
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setToolTip(QStringLiteral("Clear current audit results and status"));
    connect(reset, &QPushButton::clicked, this, &DataAuditTab::reset_data_audit);
    // Has to exist before the first status call two lines down, which writes to it without a null
    // check.
    audit_status_label = new QLabel;
    audit_status_label->setTextFormat(Qt::PlainText);
    _set_audit_status(QStringLiteral("Ready."), QStringLiteral("#7f8c8d"));
    run_row->addWidget(run);
    run_row->addWidget(reset);
    run_row->addWidget(audit_status_label, 1);
    layout->addLayout(run_row);

    audit_table = new QTableWidget(0, 4);
    audit_table->setHorizontalHeaderLabels(
        {QStringLiteral("Area"), QStringLiteral("Severity"), QStringLiteral("Description"), QStringLiteral("Details")});
    // Areas, severities and descriptions whole; the details take the rest.
    fit_columns_with_stretch(audit_table->horizontalHeader(), 3);
    audit_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    audit_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click in any column opens the details, because the handler uses the row and ignores
    // the column.
    connect(audit_table, &QTableWidget::cellDoubleClicked, this, &DataAuditTab::show_audit_issue_details);
    layout->addWidget(audit_table, 1);
}

// Sets the text and its colour together, so that a message does not keep the colour of the
// previous one. The colour is placed in a style sheet, so it must be in a form that style sheets
// accept, such as #27ae60.
void DataAuditTab::_set_audit_status(const QString& text, const QString& colour)
{
    audit_status_label->setText(text);
    audit_status_label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

// Runs the checks over the range in the two date fields, keeps the issues in audit_issues_ and
// shows one per row. The status moves from grey while running to green for no issues, or to red
// with the count or the error.
void DataAuditTab::run_data_audit()
{
    _set_audit_status(QStringLiteral("Running audit..."), QStringLiteral("#7f8c8d"));
    const QString from = audit_from_date->date().toString(kIsoDate);
    const QString to = audit_to_date->date().toString(kIsoDate);
    // Replaces the previous list as a whole. The table is refilled from it straight away, because
    // each row stores an index into this list and old rows would point at the wrong issues.
    audit_issues_ = data_audit::run_data_audit(*page.db, from, to, default_currency);
    try {
        // Clearing to zero rows drops the items of the previous run before the new count is set.
        audit_table->setRowCount(0);
        audit_table->setRowCount(audit_issues_.size());
        for (int row = 0; row < audit_issues_.size(); ++row) {
            const data_audit::AuditIssue& issue = audit_issues_.at(row);
            auto* area = new QTableWidgetItem(issue.area);
            // The row's issue, for the detail view.
            area->setData(Qt::UserRole, row);
            audit_table->setItem(row, 0, area);
            audit_table->setItem(row, 1, new QTableWidgetItem(issue.severity));
            audit_table->setItem(row, 2, new QTableWidgetItem(issue.description));
            audit_table->setItem(row, 3, new QTableWidgetItem(issue.details));
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error populating audit table: ") + error_text(error));
        _set_audit_status(QStringLiteral("Error running audit: ") + error_text(error), QStringLiteral("#c0392b"));
        return;
    }
    // Reached after the table has been filled. Three issues give "Found 3 issue(s)." in red.
    if (audit_issues_.isEmpty())
        _set_audit_status(QStringLiteral("No issues found for the selected range."), QStringLiteral("#27ae60"));
    else
        _set_audit_status(QStringLiteral("Found %1 issue(s).").arg(audit_issues_.size()), QStringLiteral("#c0392b"));
}

// Finds the issue behind the double-clicked row and shows it. A banking issue with a bank account
// gets a text view built from the database; other issues get a message with the description and
// details already held in memory.
void DataAuditTab::show_audit_issue_details(int row, int /*column*/)
{
    const QTableWidgetItem* first = audit_table->item(row, 0);
    if (!first)
        return;
    // The index comes from the row's first cell and not from the row number, so the link holds
    // even if rows are shown in another order. It is checked against the list before use.
    const int index = first->data(Qt::UserRole).toInt();
    if (index < 0 || index >= audit_issues_.size())
        return;
    // A copy, so the issue stays valid while a message or dialog is open, even if the list is
    // replaced in the meantime.
    const data_audit::AuditIssue issue = audit_issues_.at(index);
    try {
        // Both conditions are needed: the area selects the detailed view, and bank_id is optional
        // and is dereferenced below.
        if (issue.area == QLatin1String("Banking / GL") && issue.bank_id) {
            // The details take just the end of the range, read from the field now. If the user
            // changed the date after the audit, the new date is the one used.
            const QString to = audit_to_date->date().toString(kIsoDate);
            const std::optional<QString> text = data_audit::bank_issue_details_text(
                *page.db, *issue.bank_id, to, data_audit::home_currency(*page.db, default_currency));
            // An empty result means that the bank account was not found, which is told to the user
            // as information and not as an error.
            if (!text) {
                user_interaction().information(this, QStringLiteral("Bank Details"),
                                               QStringLiteral("Bank account not found for this issue."));
                return;
            }
            // Lives on the stack and owns its children through the layout. exec blocks until it is
            // closed, and the widgets are freed when the block ends.
            QDialog dialog(this);
            dialog.setWindowTitle(QStringLiteral("Banking / GL Audit Details"));
            dialog.resize(800, 500);
            auto* layout = new QVBoxLayout(&dialog);
            auto* view = new QPlainTextEdit(*text);
            view->setReadOnly(true);
            layout->addWidget(view);
            auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
            // The Close button has the reject role, so it emits rejected and not accepted; without
            // this connection pressing it would do nothing.
            connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
            layout->addWidget(close);
            dialog.exec();
            return;
        }
        user_interaction().information(this, QStringLiteral("Audit Issue Details"),
                                       issue.description + QStringLiteral("\n\n") + issue.details);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to show audit details:\n") + error_text(error));
    }
}

// Empties the table and the issue list together, so no row is left pointing into a cleared list.
// The date fields and the saved range stay as they are.
void DataAuditTab::reset_data_audit()
{
    audit_table->setRowCount(0);
    audit_issues_.clear();
    _set_audit_status(QStringLiteral("Ready."), QStringLiteral("#7f8c8d"));
}

// Stores both ends of the range in the app settings with a single call. A failed write is
// recognised by the returned result and its error text, not by an exception.
void DataAuditTab::save_audit_date_range()
{
    if (!page.ensure_can_modify())
        return;
    const QDate from = audit_from_date->date();
    const QDate to = audit_to_date->date();
    const SettingsWriteResult written = page.db->set_app_settings(
        {{QStringLiteral("audit_start_date"), from.toString(kIsoDate)},
         {QStringLiteral("audit_end_date"), to.toString(kIsoDate)}});
    if (!written.success) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save audit date range:\n") + written.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Audit Range Saved"),
                                   QStringLiteral("Audit date range saved.\n\nFrom: %1\nTo: %2")
                                       .arg(from.toString(kShownDate), to.toString(kShownDate)));
}

// Puts the saved range back into the date fields. It does not run the audit, so results already in
// the table still belong to the earlier range.
void DataAuditTab::load_audit_date_range()
{
    try {
        const QString start = page.db->get_app_setting(QStringLiteral("audit_start_date")).trimmed();
        const QString end = page.db->get_app_setting(QStringLiteral("audit_end_date")).trimmed();
        // A range needs both ends, so one missing or blank value counts as nothing saved and the
        // fields keep their dates.
        if (start.isEmpty() || end.isEmpty()) {
            user_interaction().information(
                this, QStringLiteral("No Saved Audit Range"),
                QStringLiteral("No saved audit date range found. Use 'Save Audit Range' to store one."));
            return;
        }
        // Both dates are parsed and checked before either field is set, so a bad value cannot
        // leave the fields with half of the saved range.
        const QDate from = QDate::fromString(start, kIsoDate);
        const QDate to = QDate::fromString(end, kIsoDate);
        // The message names the value that failed. With 2024-01-01 and 2024-13-01 the start is
        // valid, so the end is reported; if both are bad, the start is. The throw lands in the
        // catch below, which shows it like other load errors.
        if (!from.isValid() || !to.isValid())
            throw std::runtime_error(
                QStringLiteral("not a YYYY-MM-DD date: %1").arg(from.isValid() ? end : start).toStdString());
        audit_from_date->setDate(from);
        audit_to_date->setDate(to);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to load audit date range:\n") + error_text(error));
    }
}
