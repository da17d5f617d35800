#pragma once

#include <QDateTime>

#include <functional>

// The program's local clock, for the names that carry a date and time (backups, safety copies,
// files moved aside). Tests fix it so the names are known in advance.
namespace app_clock {

QDateTime now();

// An empty function restores the system clock.
void set_now_function(std::function<QDateTime()> now_fn);

// "YYYYMMDD_HHMMSS" of the current local time, as file names carry it.
QString file_stamp();

}  // namespace app_clock
