#pragma once

#include <QString>
#include <QtGlobal>

class QApplication;

// The message handler installed before the application object exists: it discards every
// message of the toolkit. The program's own console lines go through console::print.
void suppress_qt_warnings(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Application name, organisation, style, the application-wide menu style sheet, the wheel guard
// that keeps scrolling from changing fields the pointer passes over, and the fit of every dialog
// to the screen.
void configure_application(QApplication& app);
QString menu_style_sheet();
