#pragma once

#include <QLineEdit>

// A line edit that asks for room for its whole placeholder ("dd/mm/yyyy (e.g. 31/12/2024)"), in
// whatever font it has (zoom included), so a hint is never cut. Otherwise a plain QLineEdit.
class FittedLineEdit : public QLineEdit {
public:
    explicit FittedLineEdit(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The width that shows the whole placeholder: its text, QLineEdit's margins and the frame.
    int placeholder_width() const;
    // The same for any text, such as the field's own.
    int width_for(const QString& text) const;
};

// The outer width at which `edit` shows `text` whole: the text, QLineEdit's margins and the frame.
int line_edit_width_for(const QLineEdit* edit, const QString& text);
