#pragma once

#include <utility>

// A process-wide slot for one implementation of an interface (the program's dialogs, a test's
// scripted ones). A scope installs an implementation for its lifetime and puts the previous one
// back afterwards, so scopes nest.
template <class Interface>
class InstalledScope {
public:
    explicit InstalledScope(Interface& installed) : previous_(std::exchange(_slot(), &installed)) {}
    ~InstalledScope() { _slot() = previous_; }
    InstalledScope(const InstalledScope&) = delete;
    InstalledScope& operator=(const InstalledScope&) = delete;

    // The innermost installed implementation, or null.
    static Interface* installed() { return _slot(); }

private:
    static Interface*& _slot()
    {
        static Interface* current = nullptr;
        return current;
    }

    Interface* previous_;
};
