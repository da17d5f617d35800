#pragma once

#include "services/purchase/purchase_documents.h"

#include <QString>

#include <optional>

class PurchaseLedgerContext;

// The bill, purchase order and debit note previews with their actions, and the documents' PDFs.
class PurchaseDocumentOutput {
public:
    explicit PurchaseDocumentOutput(PurchaseLedgerContext& context) : context(context) {}

    // The modal preview of the document with that id; a bill's beside its activity log.
    void preview(purchase::DocumentKind kind, qint64 id);
    // Asked for a file name, or with `save_only_folder` written there under the document's name
    // without a word.
    std::optional<QString> export_pdf(const purchase::PurchaseDocument& document, const QString& save_only_folder);

private:
    PurchaseLedgerContext& context;
};
