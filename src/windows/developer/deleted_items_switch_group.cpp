/*
 * Shows and flips the setting that puts single delete buttons on the ledgers' deleted items. The
 * constructor reads the setting once through demo_datasets. A click lets demo_datasets flip it and
 * passes the result to _show_delete_buttons_state, which draws both the button and the status
 * line. After a successful flip the page announces a settings change.
 */
#include "windows/developer/deleted_items_switch_group.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/demo_datasets.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/developer_tab_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeletedItemsSwitchGroup::DeletedItemsSwitchGroup(BasePage& page) : QGroupBox(QStringLiteral("Delete Deleted Items")), page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(developer_plain_label(QStringLiteral(
        "Enable individual delete buttons on deleted items in Sales and Purchase Ledgers.\nWhen enabled, delete buttons "
        "will appear on each line item in the Deleted Items tabs,\nallowing you to selectively delete items instead of "
        "removing everything at once.")));
    delete_buttons_toggle_btn = new QPushButton;
    delete_buttons_toggle_btn->setToolTip(QStringLiteral("Toggle individual delete buttons on deleted items"));
    connect(delete_buttons_toggle_btn, &QPushButton::clicked, this, &DeletedItemsSwitchGroup::toggle_deleted_items_delete_buttons);
    layout->addWidget(delete_buttons_toggle_btn, 0, Qt::AlignLeft);
    delete_buttons_status_label = new QLabel;
    delete_buttons_status_label->setTextFormat(Qt::RichText);
    layout->addWidget(delete_buttons_status_label);
    // A failed read is only logged and the group starts as Disabled, so an unreadable setting does
    // not stop the tab from being built.
    bool enabled = false;
    try {
        enabled = demo_datasets::delete_buttons_enabled(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error reading the delete buttons setting: ") + error_text(error));
    }
    // The button has no text and the label is blank until this call, so it must come after both
    // have been created.
    _show_delete_buttons_state(enabled);
}


// Text, colours and status line all derive from the one flag, so they cannot disagree: true gives
// green with "Enabled", false gives red with "Disabled".
void DeletedItemsSwitchGroup::_show_delete_buttons_state(bool enabled)
{
    const QString colour = enabled ? QStringLiteral("#27ae60") : QStringLiteral("#e74c3c");
    const QString hover = enabled ? QStringLiteral("#229954") : QStringLiteral("#c0392b");
    delete_buttons_toggle_btn->setText(enabled ? QStringLiteral("✅ Activate Delete Buttons")
                                               : QStringLiteral("❌ Activate Delete Buttons"));
    delete_buttons_toggle_btn->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold; padding: 8px; }"
                       "QPushButton:hover { background-color: %2; }")
            .arg(colour, hover));
    delete_buttons_status_label->setText(QStringLiteral("<b>Status: <span style=\"color: %1;\">%2</span></b>")
                                             .arg(colour, enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
}

void DeletedItemsSwitchGroup::toggle_deleted_items_delete_buttons()
{
    if (!page.ensure_can_modify())
        return;
    bool enabled = false;
    try {
        // The state to show is the toggle's return value, not the reverse of what is on screen, so
        // the display follows the database.
        enabled = demo_datasets::toggle_delete_buttons(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Failed to toggle setting: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to toggle setting:\n") + error_text(error));
        // The display is redrawn only after the toggle has returned, so leaving here keeps the old
        // state on screen and announces nothing.
        return;
    }
    _show_delete_buttons_state(enabled);
    page.announce(BookChange::settings);
    user_interaction().information(
        this, QStringLiteral("Setting Updated"),
        QStringLiteral("Delete buttons on deleted items are now %1.\n\nGo to Sales Ledger or Purchase Ledger → Deleted "
                       "Items tab to see the changes.")
            .arg(enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}
