#pragma once

#include <QString>

#include <utility>

// What a service answers: whether the work was done and, either way, the one text to show.
// A service with more to hand back derives from it (`struct InvoiceSaveResult : ServiceResult`).
struct ServiceResult {
    bool ok = false;
    QString message;

    explicit operator bool() const { return ok; }

    static ServiceResult success(QString message = {}) { return {true, std::move(message)}; }
    static ServiceResult refusal(QString message) { return {false, std::move(message)}; }
};
