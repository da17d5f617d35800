#pragma once
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
