/*
 * Offers a list of nominal accounts that a search field narrows by hiding entries, and reports the
 * code of the one picked. Each entry carries its code and name as item data, which the search and
 * the choice read instead of the displayed text. Clicks are remembered apart from the list's
 * selection, and chosen_code() weighs the two.
 */
#include "windows/banking/nominal_code_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCodeRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
}  // namespace

NominalCodeDialog::NominalCodeDialog(const QVector<NominalAccount>& accounts, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Assign Nominal Code"));
    setModal(true);
    resize(500, 400);

    auto* layout = new QVBoxLayout(this);
    auto* search_label = new QLabel(QStringLiteral("Search by Code or Name:"), this);
    search_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(search_label);

    auto* search_row = new QHBoxLayout();
    search_input = new QLineEdit(this);
    search_input->setPlaceholderText(QStringLiteral("Type to search..."));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    // Push buttons in a dialog are auto-default, so without this Enter in the search field could
    // press Clear.
    clear->setAutoDefault(false);
    search_row->addWidget(search_input, 1);
    search_row->addWidget(clear);
    layout->addLayout(search_row);

    layout->addWidget(new QLabel(QStringLiteral("Nominal Code (click to select):"), this));
    account_list = new QListWidget(this);
    for (const NominalAccount& account : accounts) {
        // Giving the list as parent both appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(account.text(), account_list);
        item->setData(kCodeRole, account.code);
        item->setData(kNameRole, account.name);
    }
    layout->addWidget(account_list, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(search_input, &QLineEdit::textChanged, this, &NominalCodeDialog::apply_search);
    connect(clear, &QPushButton::clicked, search_input, &QLineEdit::clear);
    connect(account_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { last_clicked_ = item->data(kCodeRole).toString(); });
    connect(account_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        last_clicked_ = item->data(kCodeRole).toString();
        // Makes the double-clicked entry the selection too, so chosen_code() finds it by either
        // route once the dialog is accepted.
        account_list->setCurrentItem(item);
        accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Entries are hidden rather than removed, so the selection and item data survive, and a shorter
// search brings them back.
void NominalCodeDialog::apply_search(const QString& text)
{
    for (int row = 0; row < account_list->count(); ++row) {
        QListWidgetItem* item = account_list->item(row);
        const NominalAccount account{item->data(kCodeRole).toString(), item->data(kNameRole).toString()};
        item->setHidden(!nominal_account_matches(account, text));
    }
}

QString NominalCodeDialog::chosen_code() const
{
    const QList<QListWidgetItem*> selected = account_list->selectedItems();
    // A visible selection wins, which covers entries reached by keyboard and never clicked. If a
    // search has hidden the selected entry, the last click counts: click 4000, type text that
    // hides it, and OK still gives 4000. With no click either, the result is empty.
    if (!selected.isEmpty() && !selected.first()->isHidden())
        return selected.first()->data(kCodeRole).toString();
    return last_clicked_;
}
