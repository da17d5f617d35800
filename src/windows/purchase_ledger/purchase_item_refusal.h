#pragma once

#include "documents/user_interaction.h"
#include "services/purchase/purchase_archives.h"

#include <QString>

#include <functional>
#include <optional>

class DatabaseService;
class QTableWidget;

// The rules' refusal of changing a listed purchase document, asked when the change runs.
std::function<std::optional<UserMessage>()> purchase_item_refusal(DatabaseService& db, const purchase::PurchaseItem& entry,
                                                                  purchase::PurchaseItemChange change);

// The Archives and Deleted Items list with its sixth column ("Amount" or "Deleted Date").
QTableWidget* purchase_item_list(const QString& sixth_column);
