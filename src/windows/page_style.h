#pragma once

#include <QString>

#include <initializer_list>

class QPushButton;
class QWidget;

// Looks the pages share.

// White bold text on a coloured button, `hover_colour` under the mouse.
QString coloured_button_style(const QString& colour, const QString& hover_colour);

// A small button of a table's "Actions" cell (10px text); coloured when colours are given, and
// grey while disabled.
QPushButton* make_action_button(const QString& text, const QString& colour = QString(),
                                const QString& hover_colour = QString());

// A cell widget holding the buttons side by side.
QWidget* action_cell(std::initializer_list<QPushButton*> buttons);
