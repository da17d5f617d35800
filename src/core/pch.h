#pragma once
// Precompiled headers of every library below the widgets: the Qt and standard headers nearly
// every file uses.
#include <QtCore>
#include <QtGui>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
