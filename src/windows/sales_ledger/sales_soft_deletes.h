#pragma once

#include <QString>

class SalesLedgerContext;

// The soft deletes of estimates and credit notes: asked, refused by the rules, or moved to
// Deleted Items, and the list reloaded.
class SalesSoftDeletes {
public:
    explicit SalesSoftDeletes(SalesLedgerContext& context) : context(context) {}

    void delete_estimate(qint64 estimate_id);
    void delete_credit_note(qint64 credit_note_id);

private:
    SalesLedgerContext& context;

    bool soft_delete(const QString& type, qint64 id, const QString& title, const QString& question);
};
