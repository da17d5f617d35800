/*
 * Fills the Archives and Deleted Items lists and runs the changes their buttons start. A show
 * function loads the items into the caller's vector, connects the row buttons once and writes the
 * rows; a click then looks up its item in that same vector and passes a copy to the caller's
 * action. The change itself is described by an ItemChangeSteps, whose texts are prepared here and
 * whose rules and work the caller supplies. run_item_change takes such a description through its
 * checks and its question to the change.
 */
#include "windows/item_change.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/amount_text.h"
#include "storage/money.h"
#include "windows/base_page.h"
#include "windows/page_style.h"

#include <QTableWidget>

namespace {

// A failed load goes to the console and not to a box, and the caller carries on with an empty
// list. `what` names the list in that line.
QVector<trade::ArchivedItem> load_or_empty(const std::function<QVector<trade::ArchivedItem>()>& load,
                                           const QString& what)
{
    try {
        return load();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading ") + what + QStringLiteral(": ") + error_text(error));
        return {};
    }
}

// Makes the five texts of each row; only the last differs between the lists, being the total for
// archives and the creation date for deleted items. The rows follow the order of `items`, so a
// row's entry number can serve as an index into it.
QVector<QStringList> item_cells(const QVector<trade::ArchivedItem>& items,
                                const std::function<QString(const QString&)>& date_text,
                                const std::function<QString(const trade::ArchivedItem&)>& fifth_column)
{
    QVector<QStringList> cells;
    cells.reserve(items.size());
    for (const trade::ArchivedItem& item : items)
        cells.append({item.type, item.number, item.party_name, date_text(item.date), fifth_column(item)});
    return cells;
}

// Connects the list's buttons once: a click hands the item of its row to `act` with the button.
void connect_buttons(QTableWidget* table, QVector<ActionButtonsDelegate::Button> buttons,
                     const QVector<trade::ArchivedItem>& items,
                     const std::function<void(const trade::ArchivedItem&, int)>& act)
{
    // This runs on every load of a list. The mark is kept on the delegate itself, so a delegate
    // that is already connected is left alone; a second connection would run the action twice for
    // one click.
    ActionButtonsDelegate* delegate = item_list_actions(table, std::move(buttons));
    if (delegate->property("connected").toBool())
        return;
    delegate->setProperty("connected", true);
    // `items` is held by reference and read at the time of the click, so it must be a vector that
    // lives as long as the table, and later loads must refill that same one. `act` is held by
    // value: the action given at the first load stays in use. With the table as context, the
    // connection ends when the table is destroyed.
    QObject::connect(delegate, &ActionButtonsDelegate::button_clicked, table,
                     [table, &items, act](const QModelIndex& index, int button) {
                         // The table row is translated into a position in `items`. A click whose
                         // position is outside the current list does nothing.
                         const int position = item_list_entry(table, index.row());
                         if (position < 0 || position >= items.size())
                             return;
                         // A copy: the action reloads the list it came from.
                         const trade::ArchivedItem entry = items.at(position);
                         act(entry, button);
                     });
}

}  // namespace

// The caller must still set `change`: run_item_change calls it after a Yes without testing it, and
// an empty std::function throws. `refusal` may stay empty.
ItemChangeSteps unarchive_steps(const QString& type)
{
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("unarchive");
    steps.question_title = QStringLiteral("Unarchive Item");
    steps.question = QStringLiteral("Are you sure you want to unarchive this ") + type + QStringLiteral("?");
    steps.failure_text = QStringLiteral("Failed to unarchive item:");
    return steps;
}

ItemChangeSteps restore_steps(const QString& type)
{
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("restore");
    steps.question_title = QStringLiteral("Restore Item");
    steps.question = QStringLiteral("Are you sure you want to restore this ") + type + QStringLiteral("?");
    steps.failure_text = QStringLiteral("Failed to restore item:");
    return steps;
}

ItemChangeSteps permanent_delete_steps(const QString& type, const QString& number)
{
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("delete");
    steps.question_title = QStringLiteral("Permanently Delete Item");
    steps.question = QStringLiteral("⚠️ WARNING: This will PERMANENTLY DELETE this ") + type +
                     QStringLiteral(":\n\nNumber: ") + number +
                     QStringLiteral("\n\nThis action CANNOT be undone!\n\nAre you sure?");
    // The other two changes keep Yes as the default answer; here a hasty Enter must not delete the
    // document.
    steps.default_answer = UserInteraction::Answer::No;
    steps.warning_question = true;
    steps.failure_text = QStringLiteral("Failed to delete item:");
    steps.critical_failure = true;
    return steps;
}

// Stops with false at the first step that does not pass. All the steps share one try block, so an
// exception from the checks, the refusal, the question or the change ends in the same failure
// message and is not passed on to the caller.
bool run_item_change(BasePage* page, qint64 id, const ItemChangeSteps& steps)
{
    try {
        if (!page->ensure_can_modify())
            return false;
        // An id of 0 stands for an entry without an id, so there is nothing to change.
        if (id == 0) {
            user_interaction().warning(page, QStringLiteral("Error"),
                                       QStringLiteral("Cannot ") + steps.verb + QStringLiteral(": Item ID not found"));
            return false;
        }
        // Optional, and asked before the question, so the user does not confirm something the
        // rules then turn down.
        if (steps.refusal) {
            if (const std::optional<UserMessage> refusal = steps.refusal()) {
                show_user_message(page, *refusal);
                return false;
            }
        }
        const UserInteraction::Answer answer =
            steps.warning_question
                ? user_interaction().ask_warning_question(page, steps.question_title, steps.question, steps.default_answer)
                : user_interaction().ask_question(page, steps.question_title, steps.question, steps.default_answer);
        // Any answer but Yes ends here without a message.
        if (answer != UserInteraction::Answer::Yes)
            return false;
        // The result is passed on as it is: on false, the change has already told the user why.
        return steps.change();
    } catch (const std::exception& error) {
        const QString text = steps.failure_text + QLatin1Char('\n') + error_text(error);
        if (steps.critical_failure) {
            console::print(steps.failure_text + QLatin1Char(' ') + error_text(error));
            user_interaction().critical(page, QStringLiteral("Error"), text);
        } else {
            user_interaction().warning(page, QStringLiteral("Error"), text);
        }
        return false;
    }
}

void show_archived_items(QTableWidget* table, DatabaseService& db, QVector<trade::ArchivedItem>& items,
                         const std::function<QVector<trade::ArchivedItem>()>& load,
                         const std::function<QString(const QString&)>& date_text,
                         const std::function<void(const trade::ArchivedItem&)>& unarchive)
{
    // Assigned in place and not swapped for another vector, because the click handler from the
    // first load refers to this one.
    items = load_or_empty(load, QStringLiteral("archives"));
    connect_buttons(table, {{QStringLiteral("Unarchive"), QStringLiteral("#27ae60"), QStringLiteral("#229954")}}, items,
                    [unarchive](const trade::ArchivedItem& entry, int) { unarchive(entry); });
    // Reading the symbols can fail while the items themselves have loaded. The optional then stays
    // empty and the list is still shown, with the currency's code before the amount: a total in
    // EUR gets "EUR " as its sign.
    std::optional<CurrencySymbols> symbols;
    try {
        symbols.emplace(db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading archives: ") + error_text(error));
    }
    // The amount is the document's own, so it takes its own currency's sign.
    fill_item_list(table,
                   item_cells(items, date_text,
                              [&symbols](const trade::ArchivedItem& item) -> QString {
                                  return format_money(item.total, symbols ? symbols->of(item.currency)
                                                                          : item.currency + QLatin1Char(' '));
                              }),
                   [](QTableWidgetItem*) {});
}

void show_deleted_items(QTableWidget* table, DatabaseService& db, QVector<trade::ArchivedItem>& items,
                        const std::function<QVector<trade::ArchivedItem>()>& load,
                        const std::function<QString(const QString&)>& date_text,
                        const std::function<void(const trade::ArchivedItem&)>& restore,
                        const std::function<void(const trade::ArchivedItem&)>& delete_for_good)
{
    items = load_or_empty(load, QStringLiteral("deleted items"));
    connect_buttons(table,
                    {{QStringLiteral("Restore"), QStringLiteral("#27ae60"), QStringLiteral("#229954")},
                     {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QStringLiteral("#c0392b")}},
                    items, [restore, delete_for_good](const trade::ArchivedItem& entry, int button) {
                        // Button 0 is Restore, the first in the list above. Every other number
                        // deletes for good, so a button added there must be told apart here first.
                        if (button == 0)
                            restore(entry);
                        else
                            delete_for_good(entry);
                    });
    fill_item_list(table,
                   item_cells(items, date_text, [&date_text](const trade::ArchivedItem& item) {
                       return date_text(item.created_at);
                   }),
                   [&db](QTableWidgetItem* cell) {
                       // Starts as false, so if the setting cannot be read the Delete button stays
                       // hidden and Restore remains.
                       bool delete_button = false;
                       try {
                           delete_button = trade::deleted_items_delete_buttons_enabled(db);
                       } catch (const std::exception& error) {
                           console::print(QStringLiteral("Error loading deleted items: ") + error_text(error));
                       }
                       // One flag for each button, in the order given to connect_buttons: {true,
                       // false} shows Restore alone.
                       cell->setData(ActionButtonsDelegate::VisibleRole, QVariantList{true, delete_button});
                   });
}
