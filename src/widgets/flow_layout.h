#pragma once

#include <QLayout>
#include <QList>

// A row of widgets (a page's header buttons) that wraps onto further rows, each aligned right,
// when the width given to it is too small for all of them; no widget is ever narrower than its
// size hint, so no button text is cut.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (only measuring when `apply` is false); returns the height used.
    int _arrange(const QRect& rect, bool apply) const;
    int _spacing() const;

    QList<QLayoutItem*> items_;
};
