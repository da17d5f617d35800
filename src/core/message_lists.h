#pragma once

#include <QString>
#include <QStringList>

// Items for a message box, one "• item" per line: the first `listed`, then "• ... and {n} more",
// so that a long list keeps the box on the screen.
QString bulleted_list(const QStringList& items, int listed = 20);

// A list as a message shows it, so that no message grows with what it speaks of: the first
// `listed` items joined by `separator`, then, for the rest, the separator, "... and {n} more" and
// `ending` (" errors", "."). `count` is how many there are in all when `items` keeps only the
// first of them; -1 when it holds them all.
QString listed_items(const QStringList& items, int listed, const QString& separator = QStringLiteral("\n"),
                     const QString& ending = QString(), int count = -1);
