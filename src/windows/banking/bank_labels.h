#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label of the banking windows: its text shown as typed (account names and numbers are
// stored text), with the style sheet when one is given.
QLabel* bank_plain_label(const QString& text, QWidget* parent, const QString& style = QString());
