#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/archived_items.h"

#include <QString>

#include <functional>
#include <optional>

class BasePage;
class DatabaseService;
class QTableWidget;

// One change of a document listed under a ledger's Archives or Deleted Items (unarchive, restore,
// delete for good), as both ledgers run it: the Read Only check, the entry's id ("Cannot {verb}:
// Item ID not found"), the rules' refusal, the question, then the change. A failure is shown as
// "Error" and "{failure_text}\n{error}" (a warning, or a critical box with a console line).
struct ItemChangeSteps {
    QString verb;  // "unarchive", "restore", "delete"
    QString question_title;
    QString question;
    UserInteraction::Answer default_answer = UserInteraction::Answer::Yes;
    bool warning_question = false;
    QString failure_text;  // "Failed to unarchive item:"
    bool critical_failure = false;
    std::function<std::optional<UserMessage>()> refusal;
    // False when it stopped after its own message.
    std::function<bool()> change;
};

// The texts of the three changes the Archives and Deleted Items tabs offer, the same in both
// ledgers; the caller adds the refusal and the change.
ItemChangeSteps unarchive_steps(const QString& type);
ItemChangeSteps restore_steps(const QString& type);
ItemChangeSteps permanent_delete_steps(const QString& type, const QString& number);

// True when the change was made.
bool run_item_change(BasePage* page, qint64 id, const ItemChangeSteps& steps);

// The Archives list of either ledger: `items` read by `load` (a failure printed as "Error loading
// archives: ..." and the list left empty), one row each (the date through `date_text`, the total
// with its own currency's sign) with an "Unarchive" button that hands its row's item to
// `unarchive`.
void show_archived_items(QTableWidget* table, DatabaseService& db, QVector<trade::ArchivedItem>& items,
                         const std::function<QVector<trade::ArchivedItem>()>& load,
                         const std::function<QString(const QString&)>& date_text,
                         const std::function<void(const trade::ArchivedItem&)>& unarchive);

// The Deleted Items list likewise ("Error loading deleted items: ..."): the deleted date is the
// document's creation time through `date_text`; "Restore" and, while the setting allows it (read
// as each row is drawn), "Delete".
void show_deleted_items(QTableWidget* table, DatabaseService& db, QVector<trade::ArchivedItem>& items,
                        const std::function<QVector<trade::ArchivedItem>()>& load,
                        const std::function<QString(const QString&)>& date_text,
                        const std::function<void(const trade::ArchivedItem&)>& restore,
                        const std::function<void(const trade::ArchivedItem&)>& delete_for_good);
