#pragma once

#include "documents/user_interaction.h"

#include <QString>

#include <functional>
#include <optional>

class BasePage;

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

// True when the change was made.
bool run_item_change(BasePage* page, qint64 id, const ItemChangeSteps& steps);
