#pragma once

#include "documents/attachment_opener.h"

// The program's opener: the desktop's default program for the file or address.
class DesktopAttachmentOpener final : public AttachmentOpener {
public:
    bool open_url(const QUrl& url) override;
};
