#include "windows/trade_ledgers/party_tab.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/suppliers.h"
#include "services/sales/customers.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/column_fit.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/party_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

const PartyTabLook& sales_party_tab()
{
    static const PartyTabLook look{trade::sales_party_register(), sales::load_customers,
                                   sales::customer_deletion_refusal, nullptr, nullptr, QString(), true,
                                   QStringLiteral("#16a085")};
    return look;
}

const PartyTabLook& purchase_party_tab()
{
    static const PartyTabLook look{trade::purchase_party_register(),
                                   purchase::load_suppliers,
                                   purchase::supplier_deletion_refusal,
                                   purchase::is_reserved_supplier_code,
                                   purchase::reserved_supplier_edit_allowed,
                                   purchase::reserved_supplier_locked_text,
                                   false,
                                   QStringLiteral("#27ae60")};
    return look;
}

PartyTab::PartyTab(BasePage& page, const PartyTabLook& look) : page(page), look(look)
{
    const QString noun = look.reg.ledger.party_noun;
    QVBoxLayout* layout = tab_layout(this);
    connect(add_button_row(layout, QStringLiteral("Add ") + noun), &QPushButton::clicked, this,
            [this] { show_party_dialog(); });
    search_input = search_row(layout, QStringLiteral("Search by code, name, email, or phone..."));
    connect(search_input, &QLineEdit::textChanged, this, [this] { filter(); });
    QStringList headers = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Contact"),
                           QStringLiteral("Email"), QStringLiteral("Phone")};
    if (look.reg.has_credit_limit)
        headers << QStringLiteral("Credit Limit");
    headers << QStringLiteral("Currency") << QStringLiteral("Actions");
    table = new QTableWidget;
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A name cut short keeps its row one line high; its tool tip holds it whole.
    table->setWordWrap(false);
    if (look.compact_actions)
        make_table_responsive(table);
    else
        table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
}

void PartyTab::load()
{
    all_parties = look.load(*page.db);
    filter();
}

void PartyTab::filter()
{
    DatabaseService& db = *page.db;
    const Records shown = trade::parties_matching(all_parties, search_input->text());
    const QString symbol = look.reg.has_credit_limit ? home_currency_symbol(db) : QString();
    const bool locked = look.is_reserved && !look.reserved_edit_allowed(db);
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    table->setRowCount(shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        const Record& party = shown.at(row);
        auto text = [&party](const char* column) { return party.value(QLatin1String(column)).toString(); };
        QStringList texts = {text("code"), text("name"), text("contact_name"), text("email"), text("phone")};
        if (look.reg.has_credit_limit)
            texts << format_money(party.value(QStringLiteral("credit_limit")).toDouble(), symbol);
        texts << text("currency");
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts.at(column));
            // Whole here when the column is cut short.
            item->setToolTip(texts.at(column));
            table->setItem(row, column, item);
        }
        const bool reserved = look.is_reserved && look.is_reserved(text("code"));
        table->setCellWidget(row, texts.size(), _party_actions(party, reserved && locked));
    }
    // Name, contact and e-mail give way first where the room runs out: the buttons stay in sight.
    fit_columns_in_view(table, {1, 2, 3});
    table->resizeRowsToContents();
    table->setUpdatesEnabled(true);
    emit rows_shown(!shown.isEmpty());
}

QPushButton* PartyTab::_action_button(const QString& text, const QString& colour) const
{
    if (!look.compact_actions)
        return make_action_button(text, colour);
    auto* button = new QPushButton(text);
    QString style = QStringLiteral("QPushButton { font-size: 10px; padding: 2px 6px;");
    if (!colour.isEmpty())
        style += QStringLiteral(" background-color: ") + colour + QStringLiteral(";");
    button->setStyleSheet(style + QStringLiteral(" }"));
    return button;
}

QWidget* PartyTab::_party_actions(const Record& party, bool locked)
{
    QPushButton* statement = _action_button(QStringLiteral("Statement"), QStringLiteral("#9b59b6"));
    QPushButton* payment = _action_button(QStringLiteral("Payment"), look.payment_colour);
    QPushButton* edit = _action_button(QStringLiteral("Edit"), QString());
    QPushButton* remove = _action_button(QStringLiteral("Delete"), QStringLiteral("#e74c3c"));
    connect(statement, &QPushButton::clicked, this, [this, party] { emit statement_requested(party); });
    connect(payment, &QPushButton::clicked, this, [this, party] { emit payment_requested(party); });
    connect(edit, &QPushButton::clicked, this, [this, party] { edit_party(party); });
    const qint64 id = party.value(QStringLiteral("id")).toLongLong();
    connect(remove, &QPushButton::clicked, this, [this, id] { delete_party(id); });
    if (locked) {
        for (QPushButton* button : {edit, remove}) {
            button->setEnabled(false);
            button->setStyleSheet(QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; "
                                                 "background-color: #ccc; color: #888; }"));
        }
        edit->setToolTip(QStringLiteral("Enable in Developer Tools > System Info to edit"));
        remove->setToolTip(QStringLiteral("Enable in Developer Tools > System Info to delete"));
    }
    if (!look.compact_actions)
        return action_cell({statement, payment, edit, remove});
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    for (QPushButton* button : {statement, payment, edit, remove})
        layout->addWidget(button);
    return cell;
}

void PartyTab::show_party_dialog(const std::optional<Record>& party)
{
    if (!page.ensure_can_modify())
        return;
    DatabaseService& db = *page.db;
    const QString noun = look.reg.ledger.party_noun;
    try {
        PartyDialog dialog(db, look.reg, party, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const trade::PartyInput input = dialog.input();
        const QString done = party ? QStringLiteral(" updated!") : QStringLiteral(" added!");
        const QString failed = party ? QStringLiteral("Failed to update ") : QStringLiteral("Failed to add ");
        const trade::PartyWriteResult result =
            party ? trade::update_party(db, look.reg, party->value(QStringLiteral("id")).toLongLong(), input)
                  : trade::add_party(db, look.reg, input);
        if (result.ok)
            user_interaction().information(this, QStringLiteral("Success"), noun + done);
        else if (result.refusal)
            show_user_message(this, *result.refusal);
        else
            user_interaction().warning(this, QStringLiteral("Error"),
                                       failed + noun.toLower() + QStringLiteral(":\n") + result.error);
        load();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
    }
}

void PartyTab::edit_party(const Record& party)
{
    if (look.is_reserved && look.is_reserved(party.value(QStringLiteral("code")).toString()) &&
        !look.reserved_edit_allowed(*page.db)) {
        user_interaction().warning(this, QStringLiteral("Cannot Edit"), look.reserved_locked_text);
        return;
    }
    show_party_dialog(party);
}

void PartyTab::delete_party(qint64 party_id)
{
    if (!page.ensure_can_modify())
        return;
    DatabaseService& db = *page.db;
    const QString noun = look.reg.ledger.party_noun;
    try {
        const QString refusal = look.deletion_refusal(db, party_id);
        if (!refusal.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Cannot Delete"), refusal);
            return;
        }
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete ") + noun,
                                           QStringLiteral("Are you sure you want to delete this ") + noun.toLower() +
                                               QStringLiteral("?")))
            return;
        trade::delete_party(db, look.reg, party_id);
        user_interaction().information(this, QStringLiteral("Success"), noun + QStringLiteral(" deleted!"));
        load();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete ") + noun.toLower() + QStringLiteral(":\n") +
                                        error_text(error));
    }
}
