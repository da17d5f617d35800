#pragma once

#include "core/service_result.h"
#include "documents/user_interaction.h"

#include <QString>

#include <functional>

namespace trade {

// What a document save answers: `ok` and the text to show, with the title and kind of the box it
// shows in. A refusal of the input is a warning; a failed write is shown as the ledger shows it.
// An empty message shows nothing (the user said No to the save's question).
struct DocumentSaveResult : ServiceResult {
    QString title;
    UserInteraction::MessageKind kind = UserInteraction::MessageKind::Information;

    void answer(const UserMessage& shown)
    {
        title = shown.title;
        message = shown.text;
        kind = shown.kind;
    }
    UserMessage shown() const { return {kind, title, message}; }
};

// A question a save must have answered Yes before it writes (title, text); Yes gives true. A save
// given none writes without asking.
using SaveQuestion = std::function<bool(const QString& title, const QString& text)>;

}  // namespace trade
