#pragma once

#include <QSet>
#include <QWidget>

#include <optional>

class DatabaseService;
class QComboBox;
class QLabel;

namespace testing_support {
class BankingPageDriver;
}

// Under the register's buttons, while more than one line is ticked: "Bulk Actions:" with its
// choices, and the ticked lines' totals. It hides itself while it shows nothing, so it leaves
// no gap in the page.
class BankSelectionBar : public QWidget {
    Q_OBJECT
public:
    explicit BankSelectionBar(QWidget* parent = nullptr);

    // The totals of the `ticked` lines in the currency of the account shown; hidden below two.
    void update_running_total(DatabaseService& db, std::optional<qint64> account_id, const QSet<qint64>& ticked);
    // The bulk actions for `ticked` lines; hiding them puts the choice back to none.
    void update_bulk_action_visibility(int ticked);
    // Runs the action at `index` of the choices (asking for ticks first when there are none),
    // then puts the choice back to none.
    void on_bulk_action_selected(int index, bool any_ticked);

signals:
    // The user picked a choice; the page answers with on_bulk_action_selected.
    void action_activated(int index);
    void delete_chosen();
    void nominal_code_chosen();

private:
    friend class testing_support::BankingPageDriver;

    QLabel* bulk_action_label = nullptr;
    QComboBox* bulk_action_combo = nullptr;
    QLabel* selection_total_label = nullptr;

    void _show_total(const QString& text);
    void _fit_visibility();
};
