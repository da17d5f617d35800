/*
 * Builds the panel for year-end work and runs the closing and the reversal against the page's
 * database. The constructor only lays out widgets and reads no data, so the information label says
 * "Loading..." until load_latest_closing_info runs, from the refresh button, from outside, or
 * after a successful action. Both actions take the same path: permission, date parsing, checks,
 * confirmation, the database call, the outcome message, then a reload. The admin_year_end
 * functions supply the parsing, the checks and the message texts, while this class decides their
 * order and stops at the first refusal.
 */
#include "windows/admin/year_end_tab.h"

#include "windows/admin/admin_tab_parts.h"
#include "windows/base_page.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/admin/year_end.h"
#include "storage/database.h"
#include "windows/main_window.h"
#include "widgets/fitted_line_edit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both date inputs come from here, so they show the same format hint. The field itself restricts
// nothing; its text is judged only when an action button is clicked.
QLineEdit* date_field(QWidget* parent)
{
    auto* field = new FittedLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("dd/mm/yyyy (e.g. 31/12/2024)"));
    // At least 140 px; as wide as the placeholder needs in the font it has.
    field->setMinimumWidth(140);
    return field;
}

// Shared by closing and reversal, so a date that does not parse gets the same message in either.
void warn_invalid_date(QObject* parent)
{
    user_interaction().warning(parent, QStringLiteral("Invalid Date"),
                               QStringLiteral("Please enter a valid date (dd/mm/yyyy, e.g. 31/12/2024)."));
}

}  // namespace

// The page is kept by reference and must outlive the tab. The tab starts with no parent widget, so
// whoever creates it has to place it in one or own it.
YearEndTab::YearEndTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    QVBoxLayout* layout = admin_tab_column(tab);

    auto* caution = new QLabel(
        QStringLiteral("⚠️ ADMIN ONLY: Reversing year-end closing will unlock the period and delete closing entries."), tab);
    caution->setStyleSheet(QStringLiteral("color: #e74c3c; font-weight: bold;"));
    caution->setWordWrap(true);
    layout->addWidget(caution);

    auto* latest_group = new QGroupBox(QStringLiteral("Latest Year-End Closing"), tab);
    auto* latest_layout = new QVBoxLayout(latest_group);
    latest_closing_info = new QLabel(QStringLiteral("Loading..."), latest_group);
    // The label renders HTML because latest_closing_html returns markup. Plain text put here must
    // therefore be escaped first, as the error branch of load_latest_closing_info does.
    latest_closing_info->setTextFormat(Qt::RichText);
    latest_closing_info->setWordWrap(true);
    latest_closing_info->setStyleSheet(QStringLiteral("background-color: #ecf0f1; padding: 10px;"));
    latest_layout->addWidget(latest_closing_info);
    auto* refresh_button = new QPushButton(QStringLiteral("🔄 Refresh"), latest_group);
    latest_layout->addWidget(refresh_button, 0, Qt::AlignLeft);
    layout->addWidget(latest_group);

    auto* perform_group = new QGroupBox(QStringLiteral("Perform Year-End Closing"), tab);
    auto* perform_layout = new QVBoxLayout(perform_group);
    perform_layout->addWidget(
        new QLabel(QStringLiteral("Close the financial year. This will create closing entries and lock the period."),
                   perform_group));
    auto* perform_row = new QHBoxLayout;
    perform_row->addWidget(new QLabel(QStringLiteral("Close Year Ending:"), perform_group));
    closing_date_input = date_field(perform_group);
    perform_row->addWidget(closing_date_input);
    auto* perform_button = new QPushButton(QStringLiteral("Perform Year-End Closing"), perform_group);
    // No member points to this button, so the object name is how findChild can reach it; the same
    // holds for the reversal button.
    perform_button->setObjectName(QStringLiteral("perform_closing_button"));
    perform_button->setStyleSheet(QStringLiteral("background-color: #27ae60; color: white; font-weight: bold;"));
    perform_row->addWidget(perform_button);
    perform_row->addStretch(1);
    perform_layout->addLayout(perform_row);
    auto* perform_warning = new QLabel(QStringLiteral("⚠️ Warning: Year-end closing cannot be undone from this page. Use "
                                                      "the reverse function below if needed."),
                                       perform_group);
    perform_warning->setStyleSheet(QStringLiteral("color: #e67e22; font-size: 11px;"));
    perform_layout->addWidget(perform_warning);
    layout->addWidget(perform_group);

    auto* reverse_group = new QGroupBox(QStringLiteral("Reverse Year-End Closing"), tab);
    auto* reverse_layout = new QVBoxLayout(reverse_group);
    reverse_layout->addWidget(new QLabel(QStringLiteral("Enter the year-end date to reverse:"), reverse_group));
    auto* reverse_row = new QHBoxLayout;
    reverse_row->addWidget(new QLabel(QStringLiteral("Year-End Date:"), reverse_group));
    reverse_date_input = date_field(reverse_group);
    reverse_row->addWidget(reverse_date_input);
    auto* reverse_button = new QPushButton(QStringLiteral("🔄 Reverse Year-End Closing"), reverse_group);
    reverse_button->setObjectName(QStringLiteral("reverse_closing_button"));
    reverse_button->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white; font-weight: bold;"));
    reverse_row->addWidget(reverse_button);
    reverse_row->addStretch(1);
    reverse_layout->addLayout(reverse_row);
    layout->addWidget(reverse_group);
    // The stretch takes the spare height, so the groups keep their own size at the top.
    layout->addStretch(1);

    connect(refresh_button, &QPushButton::clicked, this, &YearEndTab::load_latest_closing_info);
    connect(perform_button, &QPushButton::clicked, this, &YearEndTab::perform_year_end_closing);
    connect(reverse_button, &QPushButton::clicked, this, &YearEndTab::reverse_year_end_closing);
}

void YearEndTab::load_latest_closing_info()
{
    // The label is null until the constructor has created it.
    if (!latest_closing_info)
        return;
    // This runs as a button's slot, and an exception must not pass from a slot into Qt's event
    // loop. A failure ends up on the console as plain text and in the label in escaped form.
    try {
        latest_closing_info->setText(admin_year_end::latest_closing_html(*page.db));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading latest year-end closing: ") + error_text(error));
        latest_closing_info->setText(QStringLiteral("Error loading closing information: ") +
                                     error_text(error).toHtmlEscaped());
    }
}

void YearEndTab::perform_year_end_closing()
{
    // Permission comes first: when the page refuses changes, nothing is parsed, asked or written.
    if (!page.ensure_can_modify())
        return;
    // The parsed date serves two purposes: its ymd form goes to the database calls, and the whole
    // value goes to the functions that word the messages.
    const std::optional<admin_year_end::ParsedDate> date = admin_year_end::parse_date_to_ymd(closing_date_input->text());
    if (!date) {
        warn_invalid_date(this);
        return;
    }
    const QVector<admin_year_end::DraftInvoice> drafts =
        admin_year_end::draft_sales_invoices_on_or_before(*page.db, date->ymd);
    // The question appears only when drafts exist up to the closing date; with none, the short
    // circuit skips it. Any answer other than kContinueWithYearEnd abandons the closing.
    if (!drafts.isEmpty() &&
        user_interaction().ask_choice(this, admin_year_end::draft_invoice_warning(drafts)) !=
            admin_year_end::kContinueWithYearEnd) {
        // The user is taken to the sales page, where the closing was left for the drafts. Without
        // a parent window the closing just stops.
        if (page.parent_window)
            page.parent_window->show_page(QStringLiteral("sales"));
        return;
    }
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Confirm Year-End Closing"),
                                       admin_year_end::confirm_closing_text(*date)))
        return;
    // Failure can arrive in two ways: as a result whose ok is false, which closing_outcome puts
    // into words, or as an exception, which gets the critical box. In neither case is the latest
    // closing reloaded.
    try {
        const YearEndClosingResult result = page.db->perform_year_end_closing(date->ymd);
        show_user_message(this, admin_year_end::closing_outcome(*date, result));
        if (result.ok)
            load_latest_closing_info();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("An error occurred:\n") + error_text(error));
    }
}

void YearEndTab::reverse_year_end_closing()
{
    if (!page.ensure_can_modify())
        return;
    const std::optional<admin_year_end::ParsedDate> date = admin_year_end::parse_date_to_ymd(reverse_date_input->text());
    if (!date) {
        warn_invalid_date(this);
        return;
    }
    try {
        // A returned message means refusal, and an empty optional means go ahead. Checking before
        // the confirmations spares the user two questions about a reversal that would be turned
        // down. The call sits inside the try, so an exception from the check is shown too.
        if (const std::optional<UserMessage> refusal = admin_year_end::check_reversal(*page.db, *date)) {
            show_user_message(this, *refusal);
            return;
        }
        // Two separate confirmations are needed. A "no" to the first short-circuits, so the second
        // is not asked, and a "no" to either leaves the database untouched.
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Confirm Reverse Year-End Closing"),
                                           admin_year_end::confirm_reversal_text(*date)) ||
            !user_interaction().ask_yes_no(this, QStringLiteral("Final Confirmation"),
                                           QStringLiteral("This is your last chance to cancel. Are you 100% sure?")))
            return;
        const YearEndClosingResult result = page.db->reverse_year_end_closing(date->ymd);
        show_user_message(this, admin_year_end::reversal_outcome(*date, result));
        if (result.ok) {
            // The date is cleared only after success, so another reversal needs a freshly typed
            // date, while a failed one keeps its text for correction.
            reverse_date_input->clear();
            load_latest_closing_info();
        }
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("An error occurred:\n") + error_text(error));
    }
}
