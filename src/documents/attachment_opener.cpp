/*
 * Picks the opener that `open_url` calls reach: the installed one, or else a static headless
 * fallback that prints the URL and returns false.
 */
#include "documents/attachment_opener.h"

#include "core/console.h"

namespace {

class HeadlessAttachmentOpener final : public AttachmentOpener {
public:
    bool open_url(const QUrl& url) override
    {
        console::print(QStringLiteral("Cannot open without a desktop: ") + url.toString());
        return false;
    }
};

}  // namespace

AttachmentOpener& attachment_opener()
{
    static HeadlessAttachmentOpener headless;
    AttachmentOpener* installed = AttachmentOpenerScope::installed();
    return installed ? *installed : headless;
}
