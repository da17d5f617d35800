#pragma once

#include "services/banking/bank_register.h"
#include "windows/banking/bank_register_model.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QTableView;

namespace testing_support {
class BankingPageDriver;
}

// The banking page's register: the table of one account's lines, the select-all box over its
// tick column, and the ticked lines. It knows no database; the page fills it and acts on what
// it asks for.
class BankRegisterView : public QWidget {
    Q_OBJECT
public:
    explicit BankRegisterView(QWidget* parent = nullptr);

    // Ticked lines by id, of any account, kept across fills and filters.
    QSet<qint64>& ticked() { return ticked_; }

    // A new fill in its own order, sorted again by the column the user chose, if any. Gives back
    // the reason when the lines could not all be shown, empty when they were.
    QString show_lines(QVector<RegisterLine> lines, const QString& symbol, RegisterLabelLookup lookup = {});
    void clear();

    void set_ticked(qint64 id, bool checked);
    // Every row shown; lines a filter hides keep their ticks.
    void tick_all_shown(bool checked);
    void update_select_all_checkbox();
    void position_select_all_checkbox();

signals:
    void ticks_changed();
    void delete_requested(qint64 id);
    void edit_requested(qint64 id);
    void attachment_requested(qint64 id);

private:
    friend class testing_support::BankingPageDriver;

    QSet<qint64> ticked_;
    QTableView* table_ = nullptr;
    BankRegisterModel* model_ = nullptr;
    QPointer<QCheckBox> select_all_checkbox_;

    void make_select_all_checkbox();
    void fit_columns();
    void ticks_edited();
};
