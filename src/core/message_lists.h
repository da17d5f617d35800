#pragma once

#include <QString>
#include <QStringList>

// Items for a message box, one "• item" per line: the first `listed`, then "• ... and {n} more",
// so that a long list keeps the box on the screen.
QString bulleted_list(const QStringList& items, int listed = 20);
