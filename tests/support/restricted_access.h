#pragma once

#include <QString>

#include <sys/types.h>

namespace testing_support {

// A folder or file the running user cannot use while this lives: its mode is `mode` until it
// goes back to `restored` (by default a folder that cannot be written). Root reads and writes
// anywhere, so under root the tree `data_home` is handed to "nobody" and the process takes that
// identity for the scope.
class RestrictedPath {
public:
    RestrictedPath(const QString& data_home, const QString& path, mode_t mode = 0500, mode_t restored = 0700);
    ~RestrictedPath();
    RestrictedPath(const RestrictedPath&) = delete;
    RestrictedPath& operator=(const RestrictedPath&) = delete;

private:
    void change_owner(uid_t owner);

    QString data_home_;
    QString path_;
    mode_t restored_;
    bool dropped_ = false;
};

}  // namespace testing_support
