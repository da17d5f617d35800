#pragma once

#include "core/latest_job_runner.h"

#include <QCoreApplication>

namespace testing_support {

// The readings handed to `reader`'s thread, answered and shown, as the event loop would.
inline void finish_readings(LatestJobRunner* reader)
{
    for (int answer = 0; answer < 100 && reader->is_pending(); ++answer) {
        reader->wait_until_answered();
        QCoreApplication::sendPostedEvents(reader);
    }
    QCoreApplication::processEvents();
}

}  // namespace testing_support
