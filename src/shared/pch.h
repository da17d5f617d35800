#pragma once
// Precompiled headers of the shared library: the Qt and standard headers nearly every file uses.
#include <QtCore>
#include <QtGui>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
