#pragma once

#include "documents/user_interaction.h"

#include <QString>

#include <functional>

namespace trade {

// What a document save answers. A refusal of the input is a warning; a failed write is shown as
// the ledger shows it. An empty message shows nothing (the user said No to the save's question).
using DocumentSaveResult = ShownResult;

// A question a save must have answered Yes before it writes (title, text); Yes gives true. A save
// given none writes without asking.
using SaveQuestion = std::function<bool(const QString& title, const QString& text)>;

}  // namespace trade
