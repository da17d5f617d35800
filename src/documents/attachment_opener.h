#pragma once

#include "core/installed_scope.h"

#include <QString>
#include <QUrl>

// Opening a file (a document's attachment) with the desktop's own program for it goes through
// this one seam, so that pages run headless under test. `main` installs the desktop one
// (widgets/desktop_attachment_opener.h); tests install testing_support::RecordingAttachmentOpener,
// which records what was opened.
class AttachmentOpener {
public:
    virtual ~AttachmentOpener() = default;
    // Hands the address to the desktop; false when nothing could be started for it.
    virtual bool open_url(const QUrl& url) = 0;

    // A local file by its path. Whether the file exists is the caller's check (each ledger
    // words its own "not found" message).
    bool open_file(const QString& path) { return open_url(QUrl::fromLocalFile(path)); }
};

// The installed opener. With none installed, a headless one prints the address to the console
// and opens nothing.
AttachmentOpener& attachment_opener();

using AttachmentOpenerScope = InstalledScope<AttachmentOpener>;
