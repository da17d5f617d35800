#include "widgets/fitted_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The rightmost column the label painted anything into, or -1.
int last_inked_column(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background)
                return x;
    return -1;
}

}  // namespace

// A figure in a column narrower than its text is drawn whole in a smaller size; with room it
// keeps its own size.
TEST(FittedLabel, ShrinksOnlyWhenTheTextDoesNotFit)
{
    FittedLabel label(QStringLiteral("£138,410.65"));
    label.setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; background: white;"));
    label.ensurePolished();
    const qreal whole = QFontMetricsF(label.font()).horizontalAdvance(label.text());

    label.resize(static_cast<int>(whole) + 20, 40);
    EXPECT_EQ(label.drawn_pixel_size(), 28);

    const int narrow = static_cast<int>(whole * 0.6);
    label.resize(narrow, 40);
    const int drawn = label.drawn_pixel_size();
    EXPECT_LT(drawn, 28);
    EXPECT_GE(drawn, 14);
    QFont fitted = label.font();
    fitted.setPixelSize(drawn);
    EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(label.text()), narrow);
    // Painted inside its width: nothing reaches the last column, where a cut figure would.
    EXPECT_LT(last_inked_column(label), narrow - 1);
}

// Beside a trend in a narrow card row, the layout may give the figure less than its whole
// width instead of pushing the row wider than the card.
TEST(FittedLabel, ARowNarrowerThanTheFigureStaysInsideItsCard)
{
    QWidget card;
    auto* row = new QHBoxLayout(&card);
    auto* value = new FittedLabel(QStringLiteral("£248,525.37"));
    value->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700;"));
    row->addWidget(value);
    row->addWidget(new QLabel(QStringLiteral("↑ 1321.8%")));
    row->addStretch(1);
    card.resize(200, 60);
    card.show();
    EXPECT_LE(card.minimumSizeHint().width(), 200);
    EXPECT_LE(value->geometry().right(), 200);
    QFont fitted = value->font();
    fitted.setPixelSize(value->drawn_pixel_size());
    EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(value->text()), value->contentsRect().width());
}
