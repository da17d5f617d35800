#pragma once

#include <QLabel>

// A one-line label for a figure that must be read whole: when its column is narrower than the
// text, the text is drawn in a smaller size of the same font instead of being cut off.
class FittedLabel : public QLabel {
public:
    explicit FittedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The pixel size the text is drawn at in the label's present width.
    int drawn_pixel_size() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fitted_font() const;
};
