#pragma once

#include <utility>

// Puts an implementation into a process-wide slot for the life of the scope and puts the previous
// one back afterwards, so scopes nest (a test's fake over the program's real one).
template <class Interface>
class InstalledScope {
public:
    InstalledScope(Interface*& slot, Interface& installed)
        : slot_(slot), previous_(std::exchange(slot, &installed))
    {
    }
    ~InstalledScope() { slot_ = previous_; }
    InstalledScope(const InstalledScope&) = delete;
    InstalledScope& operator=(const InstalledScope&) = delete;

private:
    Interface*& slot_;
    Interface* previous_;
};
