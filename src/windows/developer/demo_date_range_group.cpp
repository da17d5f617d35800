/*
 * Holds the start and end dates that bound the generated data and moves them between two date
 * inputs and the open database. The inputs are the only state: saving, loading, the getters and
 * the text pair all work on them directly. A change to either input runs the validator, which
 * moves the end date whenever it falls before the start. That reaction also fires when code sets
 * the dates, so the start has to be set before the end.
 */
#include "windows/developer/demo_date_range_group.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/demo_settings.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/developer_tab_parts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QDateEdit* date_input(const QDate& date)
{
    auto* input = new QDateEdit(date);
    input->setCalendarPopup(true);
    input->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return input;
}

}  // namespace

DemoDateRangeGroup::DemoDateRangeGroup(BasePage& page)
    : QGroupBox(QStringLiteral("Date Range Configuration")), page(page)
{
    auto* range_layout = new QGridLayout(this);
    const QDate today = QDate::currentDate();
    start_date_input = date_input(demo_settings::default_start(today));
    end_date_input = date_input(today);
    range_layout->addWidget(new QLabel(QStringLiteral("Start Date (dd/mm/yyyy):")), 0, 0);
    range_layout->addWidget(start_date_input, 0, 1);
    range_layout->addWidget(new QLabel(QStringLiteral("End Date (dd/mm/yyyy):")), 1, 0);
    range_layout->addWidget(end_date_input, 1, 1);
    range_layout->addWidget(developer_plain_label(QStringLiteral("All generated transactions will fall within this date range. "
                                                        "Start date must be before or equal to end date.")),
                            2, 0, 1, 3);
    auto* save_range = new QPushButton(QStringLiteral("💾 Save Date Range"));
    save_range->setToolTip(QStringLiteral("Save current date range for future use"));
    auto* load_range = new QPushButton(QStringLiteral("📂 Load Saved Date Range"));
    load_range->setToolTip(QStringLiteral("Load previously saved date range"));
    range_layout->addWidget(save_range, 3, 0);
    range_layout->addWidget(load_range, 3, 1);
    range_layout->setColumnStretch(2, 1);
    // Both inputs share one validator, so an end date picked too early is corrected just like a
    // start date picked too late.
    connect(start_date_input, &QDateEdit::dateChanged, this, &DemoDateRangeGroup::_validate_date_range);
    connect(end_date_input, &QDateEdit::dateChanged, this, &DemoDateRangeGroup::_validate_date_range);
    connect(save_range, &QPushButton::clicked, this, &DemoDateRangeGroup::save_date_range);
    // clicked carries a checked flag that a direct connection would pass on as `silent`; the
    // lambda fixes it to false so the button always reports its result.
    connect(load_range, &QPushButton::clicked, this, [this] { load_date_range(false); });
}

QDate DemoDateRangeGroup::start_date() const { return start_date_input->date(); }
QDate DemoDateRangeGroup::end_date() const { return end_date_input->date(); }
// This goes through the validator as a user's edit does, so a start later than the current end
// moves the end too. Callers that set both dates should set the start first.
void DemoDateRangeGroup::set_start_date(const QDate& date) { start_date_input->setDate(date); }
void DemoDateRangeGroup::set_end_date(const QDate& date) { end_date_input->setDate(date); }

// The start date wins: with a start of 10/05/2024, an end of 01/05/2024 becomes 10/05/2024. Equal
// dates are left alone, giving a one-day range. Moving the end fires dateChanged and runs this
// again, but the dates are then equal and it stops.
void DemoDateRangeGroup::_validate_date_range()
{
    if (start_date_input->date() > end_date_input->date())
        end_date_input->setDate(start_date_input->date());
}

void DemoDateRangeGroup::save_date_range()
{
    if (!page.ensure_can_modify())
        return;
    const QDate start = start_date_input->date();
    const QDate end = end_date_input->date();
    // The order of the dates isn't checked here, because each change to an input has already been
    // through _validate_date_range.
    const SettingsWriteResult written = demo_settings::save_date_range(*page.db, start, end);
    if (!written.success) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to save date range:\n") + written.error);
        return;
    }
    user_interaction().information(
        this, QStringLiteral("Date Range Saved"),
        QStringLiteral("Date range saved successfully!\n\nStart Date: %1\nEnd Date: %2\n\nThe date range will be "
                       "automatically loaded next time you open this page.")
            .arg(demo_settings::display_text(start), demo_settings::display_text(end)));
}

// A read error, no saved range and an unreadable date each return before the inputs are touched,
// so the dates on screen stay as they were. `silent` only suppresses the messages; it doesn't
// change what is loaded.
void DemoDateRangeGroup::load_date_range(bool silent)
{
    demo_settings::SavedRange range;
    try {
        range = demo_settings::load_date_range(*page.db);
    } catch (const std::exception& error) {
        if (!silent)
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to load date range:\n") + error_text(error));
        return;
    }
    if (!range.present) {
        if (!silent)
            user_interaction().information(this, QStringLiteral("No Saved Date Range"),
                                           QStringLiteral("No saved date range found. Please set your date range and "
                                                          "click 'Save Date Range' to save it for future use."));
        return;
    }
    if (!range.unreadable.isEmpty()) {
        if (!silent)
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Failed to load date range:\nUnrecognised date: ") + range.unreadable);
        return;
    }
    // Reached only when a range is present and readable, since both dates are dereferenced. The
    // start must go first. With 01/06 to 30/06 on screen and 01/01 to 31/03 saved, setting the end
    // first would let the validator push it back to 01/06, and the result would be 01/01 to 01/06.
    start_date_input->setDate(*range.start);
    end_date_input->setDate(*range.end);
    // The message reads the inputs back instead of the saved values, so it shows the dates the
    // validator left in place.
    if (!silent)
        user_interaction().information(this, QStringLiteral("Date Range Loaded"),
                                       QStringLiteral("Date range loaded successfully!\n\nStart Date: %1\nEnd Date: %2")
                                           .arg(demo_settings::display_text(start_date_input->date()),
                                                demo_settings::display_text(end_date_input->date())));
}

QPair<QString, QString> DemoDateRangeGroup::_get_date_range() const
{
    return {demo_settings::display_text(start_date_input->date()), demo_settings::display_text(end_date_input->date())};
}
