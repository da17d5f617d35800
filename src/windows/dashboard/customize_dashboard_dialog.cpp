/*
 * Builds a modal list of checkboxes from dashboard_cards() and hands their state back as a map.
 * The constructor only reads the stored visibility and choice() only reads the boxes, so nothing
 * is applied or saved here: the caller runs the dialog, and takes choice() once it was accepted.
 */
#include "windows/dashboard/customize_dashboard_dialog.h"

#include "services/dashboard/dashboard_summary.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CustomizeDashboardDialog::CustomizeDashboardDialog(const QVariantMap& visibility, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Customize Dashboard"));
    setModal(true);
    resize(400, 500);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Select which cards to display on the dashboard:"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(heading);
    for (const dashboard::CardSpec& card : dashboard::dashboard_cards()) {
        auto* box = new QCheckBox(card.title);
        box->setChecked(dashboard::is_card_shown(visibility, card.key));
        // Kept under the card's key, since the title on the box is only for display.
        visibility_checkboxes.insert(card.key, box);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_btn = buttons->button(QDialogButtonBox::Ok);
    cancel_btn = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QVariantMap CustomizeDashboardDialog::choice() const
{
    QVariantMap shown;
    // An unticked card is written as false rather than left out, so that merging the result can
    // hide a card shown before.
    for (auto box = visibility_checkboxes.cbegin(); box != visibility_checkboxes.cend(); ++box)
        shown.insert(box.key(), box.value()->isChecked());
    return shown;
}
