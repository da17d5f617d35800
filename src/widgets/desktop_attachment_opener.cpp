/*
 * Hands the address to the desktop and returns its answer.
 */
#include "widgets/desktop_attachment_opener.h"

#include <QDesktopServices>

bool DesktopAttachmentOpener::open_url(const QUrl& url) { return QDesktopServices::openUrl(url); }
