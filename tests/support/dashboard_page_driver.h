#pragma once

#include "windows/dashboard/customize_dashboard_dialog.h"
#include "windows/dashboard/dashboard_card.h"
#include "windows/dashboard/dashboard_page.h"

#include <QCoreApplication>
#include <QThread>

namespace testing_support {

// The dashboard's widgets and timers for a test, which the page and its dialog keep private.
class DashboardPageDriver {
public:
    explicit DashboardPageDriver(DashboardPage& page) : page_(&page) {}

    const QMap<QString, DashboardCard*>& card_widgets() const { return page_->card_widgets; }
    QGridLayout* cards_layout() const { return page_->cards_layout; }
    QLineEdit* from_date() const { return page_->from_date; }
    QLineEdit* to_date() const { return page_->to_date; }
    QLabel* summary_label() const { return page_->summary_label; }
    QTimer* summary_timer() const { return page_->summary_timer; }
    QPushButton* previous_year_btn() const { return page_->previous_year_btn; }
    QPushButton* year_end_btn() const { return page_->year_end_btn; }
    QPushButton* next_year_btn() const { return page_->next_year_btn; }
    QPushButton* customize_btn() const { return page_->customize_btn; }
    // Reads every book's figures on a thread of their own, as a large book's.
    void read_in_background() const { page_->background_reads_ = true; }
    bool reading() const { return page_->summary_thread_ != nullptr; }
    // Waits for the reading under way to end, then delivers its figures to the page.
    void finish_reading() const
    {
        if (page_->summary_thread_)
            page_->summary_thread_->wait();
        QCoreApplication::processEvents();
    }

    static const QMap<QString, QCheckBox*>& visibility_checkboxes(const CustomizeDashboardDialog& dialog)
    {
        return dialog.visibility_checkboxes;
    }
    static QPushButton* ok_btn(const CustomizeDashboardDialog& dialog) { return dialog.ok_btn; }

private:
    DashboardPage* page_;
};

// A card's labels.
class DashboardCardDriver {
public:
    explicit DashboardCardDriver(DashboardCard& widget) : widget_(widget) {}
    QLabel* title_label() const { return widget_.title_label; }
    QLabel* value_label() const { return widget_.value_label; }
    QLabel* trend_label() const { return widget_.trend_label; }
    QLabel* subtitle_label() const { return widget_.subtitle_label; }
    QLabel* icon_label() const { return widget_.icon_label; }

private:
    DashboardCard& widget_;
};

inline DashboardPageDriver drive(DashboardPage& page) { return DashboardPageDriver(page); }
inline DashboardCardDriver drive(DashboardCard& widget) { return DashboardCardDriver(widget); }

}  // namespace testing_support
