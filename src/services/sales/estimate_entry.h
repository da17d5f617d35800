#pragma once

#include "services/sales/document_lines.h"
#include "services/trade_ledgers/document_save.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// Entering and editing an estimate: its dates, its checks and the save. An estimate posts
// nothing and logs nothing.
namespace sales {

// The expiry an estimate date proposes: thirty days later.
QDate estimate_expiry_for(const QDate& estimate_date);

struct EstimateInput {
    // Set when an estimate is edited.
    std::optional<qint64> estimate_id;
    // The number shown for a new estimate; empty takes the next free one.
    QString estimate_number;
    std::optional<qint64> customer_id;
    // As typed, dd/mm/yyyy.
    QString estimate_date;
    QString expiry_date;
    QString reference;
    QString attachment_path;
    QVector<DocumentLineInput> lines;
};

// The checks in order, the first refusal winning: customer, at least one line, the dates (the
// expiry only for a new estimate), expiry not before the estimate date, the period lock of the
// date (and of an edited estimate's stored date), an estimate already converted, then the
// lines.
EntryCheck validate_estimate(DatabaseService& db, const EstimateInput& input);

// "Success" / "Estimate saved!", or why nothing was saved.
struct EstimateSaveResult : trade::DocumentSaveResult {
    qint64 estimate_id = 0;
    QString estimate_number;
};

// Saves the estimate after `validate_estimate` passed it, header and lines in one transaction:
// a new one "Draft", an edit keeping its status (an invalid expiry becomes the date plus thirty
// days); the currency is the customer's, the home currency when it has none. Refusals and database errors
// give `ok` false with the message and leave the database as it was.
EstimateSaveResult save_estimate(DatabaseService& db, const EstimateInput& input,
                                 const QDate& today = QDate::currentDate());

}  // namespace sales
