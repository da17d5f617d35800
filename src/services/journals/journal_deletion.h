#pragma once

#include "documents/user_interaction.h"

#include <QString>

#include <optional>

class DatabaseService;

// Deleting a journal from the journals page. A journal that names a customer receipt or a
// supplier payment ("RCP-00012" in its reference, else in its description) takes that document
// with it: the receipt's or payment's own journals, its bank lines (the bank accounts' running
// balances recomputed) and the status of the invoice or bill it was for. All in one transaction.
namespace journals {

// A receipt or payment a journal names, found by exact number trials only.
struct LinkedDocument {
    qint64 id = 0;
    QString number;
    double amount = 0.0;
    QString date;
    // The invoice or bill it was for, when it names one.
    std::optional<qint64> document_id;
};

struct DeletionPlan {
    // Why nothing may be deleted (no such journal; it, or the receipt or payment it names, dated
    // in a closed period); none when it may.
    std::optional<UserMessage> refusal;
    qint64 journal_id = 0;
    QString reference;
    QString description;
    std::optional<LinkedDocument> receipt;
    std::optional<LinkedDocument> payment;
};

// Reads the journal and what it names. Database errors reach the caller.
DeletionPlan plan_journal_deletion(DatabaseService& db, qint64 journal_id);

// The part of the question that names the linked receipt and payment with their amounts; empty
// when there are none.
QString linked_documents_text(const DeletionPlan& plan);
// The developer-mode warning about deleting one of the program's own journals.
QString system_deletion_question(const QString& linked_text);
// "Journal entry deleted!" and what went with it.
QString deletion_success_text(const DeletionPlan& plan, bool is_system);

// Deletes the journal with its lines and the linked documents with theirs, in one transaction:
// on failure nothing is written. Database errors reach the caller.
void delete_journal_with_links(DatabaseService& db, const DeletionPlan& plan);

}  // namespace journals
