/*
 * Shows one ledger's parties in a searchable table and runs the add, edit and delete of a party.
 * load() reads the whole register into all_parties; filter() narrows that copy by the search text
 * and hands the result to the model, so typing in the search does not read the register again. A
 * click on a row's button reaches _act(), which turns the row into a party id and either deletes,
 * edits or signals the page. What differs between customers and suppliers comes from a
 * PartyTabLook, whose optional function pointers must be tested before use.
 */
#include "windows/trade_ledgers/party_tab.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/suppliers.h"
#include "services/sales/customers.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/action_list_model.h"
#include "widgets/column_fit.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/document_tab_parts.h"
#include "windows/trade_ledgers/party_dialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

// The look is a function-local static, built on the first call and kept until the program ends.
// PartyTab stores only a reference to it, so a temporary look would leave the tab with a dangling
// one.
const PartyTabLook& sales_party_tab()
{
    // Customers have no reserved party: both reserved pointers are null, and the code that uses
    // them has to allow for that.
    static const PartyTabLook look{trade::sales_party_register(), sales::load_customers,
                                   sales::customer_deletion_refusal, nullptr, nullptr, QString(), true,
                                   QStringLiteral("#16a085")};
    return look;
}

// Sets both is_reserved and reserved_edit_allowed. They belong together, because filter() and
// edit_party() test only the first before calling the second.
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

namespace {

// The values are positions in the constructor's button list and in the lists actions_data()
// returns. Reordering one means reordering all three, or a click would run another button's
// action.
enum Button { Statement, Payment, Edit, Delete };

}  // namespace

// The register as the search leaves it, in its order; the locked reserved party's Edit and Delete
// greyed out.
class PartyListModel : public ActionListModel {
public:
    PartyListModel(QStringList titles, bool credit_limit, QObject* parent)
        : ActionListModel(std::move(titles), parent), credit_limit_(credit_limit)
    {
    }

    // Swaps in a new list and works out which rows are locked. is_reserved may be null, and then
    // no row is locked whatever `locked` says.
    void set_parties(trade::PartyList parties, const QString& symbol, bool (*is_reserved)(const QString&),
                     bool locked)
    {
        beginResetModel();
        parties_ = std::move(parties);
        symbol_ = symbol;
        // The set holds row numbers of the previous list, which mean nothing for the new one: a
        // party in row 4 may move to row 0 after a search.
        locked_rows_.clear();
        for (int record = 0; locked && is_reserved && record < parties_.size(); ++record) {
            if (is_reserved(parties_.at(record).code))
                locked_rows_.insert(record);
        }
        // The count changes inside the reset, so that a view reading the model again after
        // endResetModel() finds the count and the records in step.
        show_records(parties_.size());
        endResetModel();
    }
    // `record` counts within the filtered list, not the whole register, and must be a valid row,
    // since at() does not accept one out of range.
    qint64 party_id(int record) const { return parties_.at(record).id; }

protected:
    // The column numbers follow the headers built in the PartyTab constructor. With a credit
    // limit, column 5 is the limit and column 6 the currency; without one, column 5 breaks out of
    // the switch and gives the currency.
    QString text(int record, int column) const override
    {
        const trade::PartyListRow& party = parties_.at(record);
        switch (column) {
        case 0:
            return party.code;
        case 1:
            return party.name;
        case 2:
            return party.contact_name;
        case 3:
            return party.email;
        case 4:
            return party.phone;
        case 5:
            if (credit_limit_)
                return format_money(party.credit_limit, symbol_);
            break;
        default:
            break;
        }
        return party.currency;
    }

    // Answers only for locked rows; others give an invalid QVariant. The four entries of each list
    // stand in the order of the Button enum, so the two false values fall on Edit and Delete.
    QVariant actions_data(int record, int role) const override
    {
        if (!locked_rows_.contains(record))
            return QVariant();
        if (role == ActionButtonsDelegate::EnabledRole)
            return QVariantList{true, true, false, false};
        if (role == ActionButtonsDelegate::ToolTipsRole)
            return QStringList{QString(), QString(), QStringLiteral("Enable in Developer Tools > System Info to edit"),
                               QStringLiteral("Enable in Developer Tools > System Info to delete")};
        return QVariant();
    }

private:
    const bool credit_limit_;
    trade::PartyList parties_;
    // Used only for the credit limit; filter() passes an empty one when there is no such column.
    QString symbol_;
    // Rows of parties_ whose code is reserved while editing is locked; refilled by each
    // set_parties().
    QSet<int> locked_rows_;
};

// Builds the widgets but loads nothing; the table stays without parties until load() is called.
// Page and look are kept as references and must outlive the tab.
PartyTab::PartyTab(BasePage& page, const PartyTabLook& look) : page(page), look(look)
{
    const QString noun = look.reg.ledger.party_noun;
    QVBoxLayout* layout = tab_layout(this);
    connect(add_button_row(layout, QStringLiteral("Add ") + noun), &QPushButton::clicked, this,
            [this] { show_party_dialog(); });
    search_input = search_row(layout, QStringLiteral("Search by code, name, email, or phone..."));
    // filter() needs the table and the model, which are created further down. That works because
    // the signal comes only when the text changes, and nothing in this constructor changes it.
    connect(search_input, &QLineEdit::textChanged, this, [this] { filter(); });
    QStringList headers = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Contact"),
                           QStringLiteral("Email"), QStringLiteral("Phone")};
    if (look.reg.has_credit_limit)
        headers << QStringLiteral("Credit Limit");
    headers << QStringLiteral("Currency") << QStringLiteral("Actions");
    table = new QTableView;
    model = new PartyListModel(headers, look.reg.has_credit_limit, this);
    // The customers' buttons keep the dark text of the toolkit's buttons.
    const QString text_colour = look.compact_actions ? QStringLiteral("#000000") : QString();
    // Statement, Payment, Edit, Delete, in the order of the Button enum. Only Edit and Delete
    // carry the two grey colours, as only they can be locked.
    const QVector<ActionButtonsDelegate::Button> buttons = {
        {QStringLiteral("Statement"), QStringLiteral("#9b59b6"), QString(), text_colour},
        {QStringLiteral("Payment"), look.payment_colour, QString(), text_colour},
        {QStringLiteral("Edit"), QString(), QString(), QString(), false, false, QStringLiteral("#cccccc"),
         QStringLiteral("#888888")},
        {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QString(), text_colour, false, false,
         QStringLiteral("#cccccc"), QStringLiteral("#888888")}};
    ActionButtonsDelegate* actions = show_action_list(
        table, model, buttons, this, [this](int record, int button) { _act(model->party_id(record), button); });
    // A name cut short keeps its row one line high; its tool tip holds it whole. The rows are as
    // high as their buttons.
    table->setWordWrap(false);
    // The rows are told apart by their codes: no numbers beside them.
    table->verticalHeader()->hide();
    // The vertical header is hidden but still decides the row heights, so the size has to be set
    // on it.
    table->verticalHeader()->setDefaultSectionSize(actions->sizeHint(QStyleOptionViewItem(), QModelIndex()).height());
    measure_few_rows(table);
    if (look.compact_actions)
        make_table_responsive(table);
    layout->addWidget(table);
}

// Reads the register afresh and shows it under the search text already typed, so a reload after an
// edit keeps the user's search.
void PartyTab::load()
{
    all_parties = look.load(*page.db);
    filter();
}

void PartyTab::filter()
{
    DatabaseService& db = *page.db;
    const QString symbol = look.reg.has_credit_limit ? home_currency_symbol(db) : QString();
    // The null test comes first because reserved_edit_allowed is null too where there is no
    // reserved party. The setting is read again at each fill, so a change to it shows at the next
    // load or search.
    const bool locked = look.is_reserved && !look.reserved_edit_allowed(db);
    model->set_parties(trade::parties_matching(all_parties, search_input->text()), symbol, look.is_reserved, locked);
    // Where the room runs out the buttons stack in two rows first, then the e-mail gives way to
    // its "@", then the name (whole in its tool tip), then the rest of the e-mail and the contact:
    // every button stays in sight, and the name takes any room left over.
    fit_columns_in_view(table, {{model->actions_column(), GivesWay::ToTwoRows}, {3, GivesWay::ToLead}, 1, 3, 2}, 1);
    // Counts the rows left by the search: a search that matches nothing emits false even when the
    // register has parties.
    emit rows_shown(model->rowCount() > 0);
}

void PartyTab::_act(qint64 party_id, int button)
{
    // Delete needs only the id, and delete_party() makes its own checks, so the record is not
    // loaded for it.
    if (button == Delete) {
        delete_party(party_id);
        return;
    }
    Record party;
    try {
        // The record is read again because the list may be older than the database, and the dialog
        // or the page should start from the stored values.
        party = trade::load_party(*page.db, look.reg, party_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
        return;
    }
    // Gone since the list was filled: the list catches up instead.
    if (party.isEmpty()) {
        load();
        return;
    }
    if (button == Statement)
        emit statement_requested(party);
    else if (button == Payment)
        emit payment_requested(party);
    else if (button == Edit)
        edit_party(party);
}

void PartyTab::show_party_dialog(const std::optional<Record>& party)
{
    // Asked before the dialog opens, so that nobody fills in a form that may not be saved.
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
        // A given record means an update under its stored id; no record means a new party. The
        // same test picks the wording of the messages above.
        const trade::PartyWriteResult result =
            party ? trade::update_party(db, look.reg, party->value(QStringLiteral("id")).toLongLong(), input)
                  : trade::add_party(db, look.reg, input);
        // A write ends in one of three ways: done, refused with a message of its own, or failed
        // with an error text. The list is reloaded after each of them, but not after a cancelled
        // dialog.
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

// Tests the lock itself instead of relying on the greyed button: the method is public, and the
// setting may have changed since the list was filled. The setting is read only for a reserved
// code.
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
        // The refusal is looked up before the question, so the user is not asked to confirm a
        // deletion that cannot happen. An empty text means the party may go.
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
        // Reached only after a successful deletion; a refusal, a "No" or an exception leaves the
        // list as it was.
        load();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete ") + noun.toLower() + QStringLiteral(":\n") +
                                        error_text(error));
    }
}
