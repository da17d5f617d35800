/*
 * Supplies the local time through one replaceable function, so a time fixed with set_now_function
 * also reaches the file stamps, until an empty function brings the system clock back.
 */
#include "core/app_clock.h"

namespace app_clock {
namespace {
std::function<QDateTime()>& now_function()
{
    static std::function<QDateTime()> function;
    return function;
}
}  // namespace

QDateTime now()
{
    const auto& function = now_function();
    return function ? function() : QDateTime::currentDateTime();
}

void set_now_function(std::function<QDateTime()> now_fn) { now_function() = std::move(now_fn); }

QString file_stamp() { return now().toString(QStringLiteral("yyyyMMdd_HHmmss")); }

}  // namespace app_clock
