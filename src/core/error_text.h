#pragma once

#include <QString>

#include <exception>

// The text of an exception as the user or the console sees it.
inline QString error_text(const std::exception& error) { return QString::fromUtf8(error.what()); }
