#pragma once

#include "documents/attachment_opener.h"

#include <QStringList>
#include <QVector>

namespace testing_support {

// Stands in for the desktop while alive: records every address it is asked to open and opens
// nothing. Answers true unless told to fail.
class RecordingAttachmentOpener final : public AttachmentOpener {
public:
    RecordingAttachmentOpener() : scope_(*this) {}

    bool open_url(const QUrl& url) override
    {
        urls_.append(url);
        return succeed_;
    }

    const QVector<QUrl>& urls() const { return urls_; }
    // The local paths among them, in order.
    QStringList opened_files() const
    {
        QStringList paths;
        for (const QUrl& url : urls_) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        return paths;
    }
    void fail_next_opens(bool fail = true) { succeed_ = !fail; }

private:
    AttachmentOpenerScope scope_;
    QVector<QUrl> urls_;
    bool succeed_ = true;
};

}  // namespace testing_support
