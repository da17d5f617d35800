#pragma once
// Precompiled headers of the pages, dialogs and widgets.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtPrintSupport>

#include <functional>
#include <memory>
#include <optional>
