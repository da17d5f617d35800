#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace {

// One notch of the wheel towards the user, over the middle of `widget`, as the window system
// delivers it: only such an event goes on to the parents when it is ignored, and gives the
// focus to a widget that takes it from the wheel.
void turn_wheel(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // As QTest sends its mouse events: sendEvent would clear the window system's mark.
    QApplication::instance()->notify(widget, &wheel);
}

// A page taller than its scroll area, scrolled to the top, with a number field, a date field
// and a list box on it.
struct LongPage {
    QScrollArea area;
    QSpinBox* services = new QSpinBox;
    QDateEdit* date = new QDateEdit(QDate(2025, 3, 15));
    QComboBox* choice = new QComboBox;

    LongPage()
    {
        install_wheel_guard(*QCoreApplication::instance());
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        services->setRange(0, 100);
        services->setValue(10);
        choice->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        choice->setCurrentIndex(1);
        for (QWidget* field : {static_cast<QWidget*>(services), static_cast<QWidget*>(date),
                               static_cast<QWidget*>(choice)})
            layout->addWidget(field);
        layout->addSpacing(3000);
        area.setWidget(page);
        area.setWidgetResizable(true);
        area.resize(300, 200);
        area.show();
        QApplication::setActiveWindow(&area);
        // The layout and the scroll bar's range are set by posted events.
        QApplication::processEvents();
    }
    int scrolled() const { return area.verticalScrollBar()->value(); }
};

}  // namespace

// Scrolling the page over a field that is not being edited scrolls the page and leaves the
// value alone ("Number of Services" stays at 10 instead of dropping to 8); the wheel does not
// hand the field the focus either, which would let the next notch change it.
TEST(WheelGuard, AnUnfocusedFieldLetsTheWheelScrollThePage)
{
    LongPage page;
    page.area.setFocus();
    struct Case {
        const char* name;
        QWidget* field;
    };
    const Case cases[] = {{"spin box", page.services}, {"date", page.date}, {"combo", page.choice}};
    ASSERT_GT(page.area.verticalScrollBar()->maximum(), 0);
    for (const Case& c : cases) {
        page.area.verticalScrollBar()->setValue(0);
        turn_wheel(c.field);
        EXPECT_GT(page.scrolled(), 0) << c.name;
        EXPECT_FALSE(c.field->hasFocus()) << c.name;
    }
    EXPECT_EQ(page.services->value(), 10);
    EXPECT_EQ(page.date->date(), QDate(2025, 3, 15));
    EXPECT_EQ(page.choice->currentIndex(), 1);
}

// A field the user is in keeps the wheel for its own value, and the page stays put.
TEST(WheelGuard, AFocusedFieldTakesTheWheel)
{
    LongPage page;
    page.services->setFocus();
    ASSERT_TRUE(page.services->hasFocus());
    turn_wheel(page.services);
    EXPECT_EQ(page.services->value(), 9);
    page.choice->setFocus();
    turn_wheel(page.choice);
    EXPECT_EQ(page.choice->currentIndex(), 2);
    EXPECT_EQ(page.scrolled(), 0);
}

