/*
 * Tells the user what the ticked lines add up to and offers actions on them together. The owner
 * passes in the ticks after a change; the bar keeps neither ids nor count, and works out whether
 * to show itself from which of its children are hidden. A picked action goes out as
 * action_activated, comes back through on_bulk_action_selected with the owner's word on whether
 * anything is ticked, and leaves as delete_chosen or nominal_code_chosen, so the bar itself
 * changes no data.
 */
#include "windows/banking/bank_selection_bar.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/banking/bank_selection.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BankSelectionBar::BankSelectionBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* bulk = new QHBoxLayout();
    bulk_action_label = new QLabel(QStringLiteral("Bulk Actions:"), this);
    bulk_action_label->setTextFormat(Qt::PlainText);
    bulk_action_combo = new QComboBox(this);
    bulk_action_combo->addItem(QStringLiteral("-- Select Action --"), QString());
    bulk_action_combo->addItem(QStringLiteral("Delete Selected"), QStringLiteral("delete"));
    bulk_action_combo->addItem(QStringLiteral("Assign Nominal Code"), QStringLiteral("nominal"));
    bulk_action_label->hide();
    bulk_action_combo->hide();
    bulk->addWidget(bulk_action_label);
    bulk->addWidget(bulk_action_combo);
    bulk->addStretch(1);
    layout->addLayout(bulk);

    selection_total_label = new QLabel(this);
    selection_total_label->setTextFormat(Qt::PlainText);
    selection_total_label->setStyleSheet(QStringLiteral("background-color: #fff8e1; color: #2c3e50; font-weight: bold; "
                                                        "border: 1px solid #ffe082; border-radius: 4px; padding: 6px;"));
    selection_total_label->hide();
    layout->addWidget(selection_total_label);
    // activated fires for a user's pick, even of the entry already shown, and not for
    // setCurrentIndex, so putting the choice back to none does not run this again.
    connect(bulk_action_combo, QOverload<int>::of(&QComboBox::activated), this, &BankSelectionBar::action_activated);
    hide();
}

void BankSelectionBar::update_running_total(DatabaseService& db, std::optional<qint64> account_id,
                                            const QSet<qint64>& ticked)
{
    if (ticked.size() < 2) {
        selection_total_label->hide();
        _fit_visibility();
        return;
    }
    if (!account_id)
        return;
    QString symbol;
    SelectionTotals totals;
    try {
        QString currency;
        // A failed lookup of the account's currency is swallowed: the name stays empty and the
        // home currency's symbol stands in. A failure of home_currency or of the totals reaches
        // the outer catch, which shows the error where the totals would be.
        try {
            const Records account =
                db.query(QStringLiteral("SELECT currency FROM bank_accounts WHERE id = ?"), {*account_id});
            if (!account.isEmpty())
                currency = account.first().value(QStringLiteral("currency")).toString();
        } catch (const DatabaseError&) {
        }
        symbol = get_currency_symbol(currency.isEmpty() ? home_currency(db) : currency);
        totals = selection_totals(db, ticked);
    } catch (const std::exception& error) {
        _show_total(QStringLiteral("Selected ") + QString::number(ticked.size()) + QStringLiteral(" transactions | ") +
                    error_text(error));
        return;
    }
    _show_total(selection_totals_text(ticked.size(), symbol, totals));
}

void BankSelectionBar::_show_total(const QString& text)
{
    selection_total_label->setText(text);
    selection_total_label->show();
    _fit_visibility();
}

void BankSelectionBar::update_bulk_action_visibility(int ticked)
{
    const bool shown = ticked > 1;
    bulk_action_label->setVisible(shown);
    bulk_action_combo->setVisible(shown);
    if (!shown)
        bulk_action_combo->setCurrentIndex(0);
    _fit_visibility();
}

void BankSelectionBar::_fit_visibility()
{
    // isHidden reads each child's own flag. isVisible would also be false while the bar itself is
    // hidden, and the bar could then never come back.
    setVisible(!bulk_action_label->isHidden() || !selection_total_label->isHidden());
}

void BankSelectionBar::on_bulk_action_selected(int index, bool any_ticked)
{
    const QString action = bulk_action_combo->itemData(index).toString();
    if (index <= 0 || action.isEmpty())
        return;
    if (!any_ticked) {
        user_interaction().warning(this, QStringLiteral("No Selection"),
                                   QStringLiteral("Please select transactions first."));
        bulk_action_combo->setCurrentIndex(0);
        return;
    }
    if (action == QLatin1String("delete"))
        emit delete_chosen();
    else if (action == QLatin1String("nominal"))
        emit nominal_code_chosen();
    // The placeholder at index 0 comes back once the handlers have run, so the same action can be
    // picked again from a neutral start.
    bulk_action_combo->setCurrentIndex(0);
}
