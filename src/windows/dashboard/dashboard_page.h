#pragma once

#include "services/dashboard/dashboard_summary.h"
#include "storage/opening_state.h"
#include "windows/base_page.h"

#include <QDate>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class DashboardCard;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTimer;
class QWidget;
class QWindow;

namespace testing_support {
class DashboardPageDriver;
}

// The start page: twelve summary cards for a period, year-by-year navigation, two typed period
// fields, a quick summary of record counts and the dialog that chooses the cards. Its rules live
// in services/dashboard; it writes only the card choice.
class DashboardPage : public BasePage {
    Q_OBJECT
public:
    DashboardPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~DashboardPage() override;

    void refresh() override {}
    // Other books (the other mode's, a restored backup) are shown for their own financial year:
    // a period chosen on the books left behind means nothing in them.
    void books_replaced() override;
    virtual void update_summary();
    virtual void load_company_year_end();
    virtual void setup_year_period();

    DashboardCard* create_card(const QString& title, const QString& value, const QString& color,
                               const QString& subtitle = QString(), const QString& icon = QString(),
                               const QString& trend = QString());
    QString calculate_trend(double current, double previous) const;
    void on_date_changed();
    bool validate_date_field(QLineEdit* field);
    void update_year_period();
    void previous_year();
    void next_year();
    void navigate_to_year_end();
    void reorganize_cards();
    void activate_layout();
    void update_responsive_spacing();
    bool is_small_screen() const;
    void show_customize_dialog();
    void load_card_visibility();
    void save_card_visibility();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class testing_support::DashboardPageDriver;

    // The dashboard's period as typed, dd/mm/yyyy.
    QLineEdit* from_date = nullptr;
    QLineEdit* to_date = nullptr;

    QDate current_year_end;
    // The calendar year in which the financial year the navigation shows ends.
    std::optional<int> current_year;
    QPushButton* previous_year_btn = nullptr;
    QPushButton* year_end_btn = nullptr;
    QPushButton* next_year_btn = nullptr;
    QPushButton* customize_btn = nullptr;
    QMap<QString, DashboardCard*> card_widgets;
    QStringList card_order;
    QVariantMap card_visibility;
    QGridLayout* cards_layout = nullptr;
    QWidget* cards_container = nullptr;
    QLabel* summary_label = nullptr;
    int margins = 20;
    int spacing = 20;

    // The deferred passes: a re-lay of the cards and a computation of the figures.
    QTimer* relayout_timer = nullptr;
    QTimer* summary_timer = nullptr;
    // The figures of a showing, run once the window is on screen.
    QTimer* fill_timer = nullptr;

    void init_ui();
    // setup_year_period's work, which the page's own reset runs without the overridable entry.
    void _setup_year_period();
    void _write_period(int year);
    // The computation itself; the page's own passes (showing, deferrals, navigation) run it
    // without going through the overridable entry point the shell calls.
    void _compute_summary();
    // The page's repeated passes: the figures on screen stay when neither the book nor the
    // period changed since they were read.
    void _compute_summary_if_changed();
    void _fill_once_on_screen();
    // A large book's figures are read on a thread of their own, on a reader of the book, while
    // the window stays usable; a small book's at once.
    bool _reads_in_background();
    void _read_in_background(const QDate& from, const QDate& to);
    void _background_read_done(const dashboard::SummaryReading& reading);
    void _show_summary(const dashboard::SummaryReading& reading);
    QThread* summary_thread_ = nullptr;
    // Every book's figures in the background, as a large book's (set by tests).
    bool background_reads_ = false;

    struct ShownFigures {
        const DatabaseService* db = nullptr;
        DataVersion version;
        QString from;
        QString to;
        bool operator==(const ShownFigures& other) const
        {
            return db == other.db && version == other.version && from == other.from && to == other.to;
        }
    };
    std::optional<ShownFigures> _figures_key() const;
    std::optional<ShownFigures> shown_figures_;
    // What the running reading reads: when it ends, its figures show only while this is still
    // the period and the book's state, else they are read again.
    std::optional<ShownFigures> reading_key_;
    QPointer<QWindow> awaited_window_;
};
