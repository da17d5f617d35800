#pragma once
// Precompiled headers of the widgets, pages and dialogs.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtPrintSupport>

#include <functional>
#include <memory>
#include <optional>
