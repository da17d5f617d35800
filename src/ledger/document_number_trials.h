#pragma once

#include "storage/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;

// Finding the customer receipt or supplier payment that a bank line names in its description.
// The sales and purchase ledgers describe their bank lines "Receipt RCP-00012 - Invoice ..." and
// "Payment PAY-00007 - Bill ...". The document is found by exact number trials only, never by
// "contains": a containment match would take RCP-000120 for RCP-00012.

enum class DocumentNumberKind { Receipt, Payment };

// The six numbers to try, in order, for the first place in `text` where "RCP" (or "PAY"; upper
// case only) is followed by any run of hyphens and white space and then by digits N (leading
// zeros kept): "RCP", "RCP-" and "RCP " followed by N padded with zeros to six digits (N itself
// when longer), then the same three followed by N as written. Empty when there is no such place.
QStringList document_number_candidates(const QString& text, DocumentNumberKind kind);

// The digits N of that place, as written; empty when there is none.
QString document_number_digits(const QString& text, DocumentNumberKind kind);

// The receipt (`sales_receipts`) or payment (`purchase_payments`) row, every column, that the
// first of the six candidates with a document of exactly that number finds; of several rows
// with one number the highest id. None when no candidate matches. Database errors reach the
// caller.
std::optional<Record> find_document_by_number_trials(DatabaseService& db, const QString& text,
                                                     DocumentNumberKind kind);

// The trials, and where `containment` is asked for and none of them matched, the document of the
// highest id whose number contains the digits N anywhere. The containment match serves what only
// shows a document (the bank dialog's rate note); nothing that writes may use it.
enum class NumberLookup { ExactTrials, WithContainment };
std::optional<Record> find_document_by_number(DatabaseService& db, const QString& text, DocumentNumberKind kind,
                                              NumberLookup lookup);
