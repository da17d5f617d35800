#pragma once

#include "services/banking/bank_register.h"
#include "windows/banking/bank_register_model.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class DatabaseService;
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

    // The account's register with the boxes as typed, in the order of the column the user chose,
    // if any (BankRegisterModel::show_register). Database errors of what is read at once reach
    // the caller; those of the reading on the thread are told by read_failed.
    void show_register(const std::shared_ptr<DatabaseService>& db, qint64 account_id, const RegisterFilter& filter);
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
    // Rows asked for were handed to the thread (true), or their answer is shown or dropped
    // (false); not told for the reading again of an answer shown.
    void reading_changed(bool reading);
    void read_failed(const QString& error);

private:
    friend class testing_support::BankingPageDriver;

    QSet<qint64> ticked_;
    QTableView* table_ = nullptr;
    BankRegisterModel* model_ = nullptr;
    QPointer<QCheckBox> select_all_checkbox_;

    void make_select_all_checkbox();
    void fit_columns();
    // The columns, the select-all box and its place follow the rows shown.
    void rows_shown();
    void ticks_edited();
};
