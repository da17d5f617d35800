#pragma once

#include "documents/user_interaction.h"
#include "services/sales/sales_archives.h"

#include <functional>
#include <optional>

class DatabaseService;

// The rules' refusal of changing a listed sales document (unarchive, restore, delete), asked
// when the change runs. An unknown type is no refusal: the change tells it after its question.
std::function<std::optional<UserMessage>()> sales_item_refusal(DatabaseService& db, const sales::ArchivedItem& entry,
                                                               sales::ItemChange change);
