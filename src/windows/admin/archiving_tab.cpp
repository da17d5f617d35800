/*
 * Runs two inner tabs, sales invoices and purchase bills, through the same code, with a Side value
 * choosing the widgets, texts and records. A preview writes the documents of the date range into
 * the table, ticked, with their ids in the Select items; archiving collects the ids from the items
 * still ticked, so the table itself holds the selection. Changing a date leaves the table as it is
 * until the next fill, and what gets archived is what the table shows ticked. After a successful
 * run the preview is filled again and the change is announced through the page.
 */
#include "windows/admin/archiving_tab.h"

#include "windows/admin/admin_tab_parts.h"
#include "windows/base_page.h"
#include "core/app_clock.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using admin_archiving::Side;

namespace {

// Must match the order of the header labels and of the setItem calls: the tick and the id are
// written and read back through this column.
constexpr int kSelectColumn = 5;
constexpr int kPartyColumn = 1;

QDateEdit* date_field(const QDate& date, QWidget* parent)
{
    auto* field = new QDateEdit(date, parent);
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    field->setCalendarPopup(true);
    return field;
}

}  // namespace

// Gives copies of the side's pointers, which are null until _create_archive_side_tab has run for
// that side.
ArchivingTab::ArchiveWidgets ArchivingTab::_archive_widgets(Side side) const
{
    if (side == Side::SalesInvoices)
        return {archive_from_date, archive_to_date, archive_preview_table};
    return {bills_archive_from_date, bills_archive_to_date, bills_archive_preview_table};
}

ArchivingTab::ArchivingTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    QVBoxLayout* layout = admin_tab_column(tab);
    auto* inner = new QTabWidget(tab);
    inner->addTab(_create_archive_side_tab(Side::SalesInvoices), admin_archiving::texts(Side::SalesInvoices).tab_title);
    inner->addTab(_create_archive_side_tab(Side::PurchaseBills), admin_archiving::texts(Side::PurchaseBills).tab_title);
    layout->addWidget(inner);
}

// Builds one side into a local ArchiveWidgets and stores the pointers in that side's members at
// the end. The tab is created without a parent; addTab in the constructor takes it over.
QWidget* ArchivingTab::_create_archive_side_tab(Side side)
{
    const admin_archiving::SideTexts& texts = admin_archiving::texts(side);
    ArchiveWidgets widgets;
    auto* tab = new QWidget;
    QVBoxLayout* layout = admin_tab_column(tab);
    auto* note = new QLabel(texts.note, tab);
    note->setStyleSheet(QStringLiteral("color: #e67e22; font-weight: bold;"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* range = new QGroupBox(QStringLiteral("Select Date Range for Archiving"), tab);
    auto* range_form = new QFormLayout(range);
    // The range starts as the past year: on 15 March 2025 the fields show 15/03/2024 and
    // 15/03/2025. From 29 February, addYears falls back to the 28th.
    const QDate today = app_clock::now().date();
    widgets.from_date = date_field(today.addYears(-1), range);
    widgets.to_date = date_field(today, range);
    range_form->addRow(QStringLiteral("From Date:"), widgets.from_date);
    range_form->addRow(QStringLiteral("To Date:"), widgets.to_date);
    layout->addWidget(range);

    auto* group = new QGroupBox(texts.group_title, tab);
    auto* group_layout = new QVBoxLayout(group);
    widgets.preview_table = new QTableWidget(0, 6, group);
    widgets.preview_table->setHorizontalHeaderLabels({texts.number_header, texts.party_header, QStringLiteral("Date"),
                                                      QStringLiteral("Total"), QStringLiteral("Status"),
                                                      QStringLiteral("Select")});
    widgets.preview_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    widgets.preview_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed widths: measuring the contents of thousands of rows would cost more than the fill. The
    // name takes the room the others leave, so that the ticks stay in sight in a small window.
    QHeaderView* header = widgets.preview_table->horizontalHeader();
    // The 0 stands in for the party column, whose width comes from the Stretch mode set below.
    const int widths[] = {120, 0, 100, 130, 110};
    for (int column = 0; column < 5; ++column)
        widgets.preview_table->setColumnWidth(column, widths[column]);
    header->setSectionResizeMode(kPartyColumn, QHeaderView::Stretch);
    // As wide as its heading needs, again without looking at the rows.
    widgets.preview_table->setColumnWidth(kSelectColumn, header->sectionSizeHint(kSelectColumn));
    group_layout->addWidget(widgets.preview_table);
    auto* preview_button = new QPushButton(texts.preview_button, group);
    preview_button->setStyleSheet(QStringLiteral("background-color: #3498db; color: white; font-weight: bold; padding: 8px;"));
    group_layout->addWidget(preview_button, 0, Qt::AlignLeft);
    layout->addWidget(group, 1);

    auto* archive_button = new QPushButton(texts.archive_button, tab);
    archive_button->setStyleSheet(QStringLiteral("background-color: #27ae60; color: white; font-weight: bold; padding: 8px;"));
    layout->addWidget(archive_button, 0, Qt::AlignLeft);

    // Without these assignments _archive_widgets would hand out null pointers for the side; the
    // buttons are tied to the same side's slots.
    if (side == Side::SalesInvoices) {
        archive_from_date = widgets.from_date;
        archive_to_date = widgets.to_date;
        archive_preview_table = widgets.preview_table;
        connect(preview_button, &QPushButton::clicked, this, &ArchivingTab::preview_invoices_to_archive);
        connect(archive_button, &QPushButton::clicked, this, &ArchivingTab::archive_selected_invoices);
    } else {
        bills_archive_from_date = widgets.from_date;
        bills_archive_to_date = widgets.to_date;
        bills_archive_preview_table = widgets.preview_table;
        connect(preview_button, &QPushButton::clicked, this, &ArchivingTab::preview_bills_to_archive);
        connect(archive_button, &QPushButton::clicked, this, &ArchivingTab::archive_selected_bills);
    }
    return tab;
}

void ArchivingTab::preview_invoices_to_archive() { _preview_to_archive(Side::SalesInvoices); }
void ArchivingTab::archive_selected_invoices() { _archive_selected(Side::SalesInvoices); }
void ArchivingTab::preview_bills_to_archive() { _preview_to_archive(Side::PurchaseBills); }
void ArchivingTab::archive_selected_bills() { _archive_selected(Side::PurchaseBills); }

void ArchivingTab::_fill_archive_preview(Side side)
{
    const ArchiveWidgets widgets = _archive_widgets(side);
    // Queried before the table is touched, so if the query throws, the earlier preview stays with
    // its ticks.
    const QVector<admin_archiving::PreviewRow> rows =
        admin_archiving::preview(*page.db, side, widgets.from_date->date(), widgets.to_date->date());
    QTableWidget* table = widgets.preview_table;
    table->setUpdatesEnabled(false);
    // Dropping to zero rows deletes the old items, so no tick or id of the earlier preview
    // survives. The full count is then set at once, because setItem needs the row to exist.
    table->setRowCount(0);
    table->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const admin_archiving::PreviewRow& document = rows.at(row);
        table->setItem(row, 0, new QTableWidgetItem(document.number));
        table->setItem(row, 1, new QTableWidgetItem(document.party));
        table->setItem(row, 2, new QTableWidgetItem(document.date));
        table->setItem(row, 3, new QTableWidgetItem(document.total));
        table->setItem(row, 4, new QTableWidgetItem(document.status));
        auto* select = new QTableWidgetItem;
        // Ticking is not an edit, so it works in spite of the table's NoEditTriggers.
        select->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        select->setCheckState(Qt::Checked);
        // The id travels with the tick, so archiving needs neither the row's position nor the
        // shown number to find the document.
        select->setData(Qt::UserRole, document.id);
        table->setItem(row, kSelectColumn, select);
    }
    table->setUpdatesEnabled(true);
}

void ArchivingTab::_preview_to_archive(Side side)
{
    // The catch sits here and not in _fill_archive_preview, because _archive_selected calls that
    // too and words its failures differently.
    try {
        _fill_archive_preview(side);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   admin_archiving::preview_failure_text(side, error_text(error)));
    }
}

void ArchivingTab::_archive_selected(Side side)
{
    // Checked before the selection is read, so a refusal ends here without a question or a write.
    if (!page.ensure_can_modify())
        return;
    try {
        QVector<qint64> ids;
        QTableWidget* table = _archive_widgets(side).preview_table;
        // With rows for ids 11, 12 and 15 and the second unticked, ids becomes {11, 15} and the
        // question is worded for 2 documents.
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem* select = table->item(row, kSelectColumn);
            if (select && select->checkState() == Qt::Checked)
                ids.append(select->data(Qt::UserRole).toLongLong());
        }
        // A table that was never filled ends here too, since it has no rows to collect from.
        if (ids.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("No Selection"), admin_archiving::no_selection_text(side));
            return;
        }
        if (!user_interaction().ask_yes_no(this, admin_archiving::question_title(side),
                                           admin_archiving::question_text(side, ids.size()),
                                           UserInteraction::Answer::Yes))
            return;
        admin_archiving::archive(*page.db, side, ids);
        user_interaction().information(this, QStringLiteral("Success"), admin_archiving::success_text(side, ids.size()));
        // Reads the date fields again, so the table now shows the range entered at this moment,
        // with its rows ticked afresh.
        _fill_archive_preview(side);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   admin_archiving::archive_failure_text(side, error_text(error)));
        return;
    }
    // Reached only when the archiving went through: an empty selection, a "no" and an exception
    // have all returned by now. It stands outside the try, so an exception from the announcement
    // is not reported as a failed archive.
    _reload_ledger_after_archiving(side);
}

void ArchivingTab::_reload_ledger_after_archiving(Side side)
{
    // Announces just the side that changed, sales for invoices and purchases for bills.
    page.announce(side == Side::SalesInvoices ? BookChange::sales : BookChange::purchases);
}

void ArchivingTab::_clear_archive_previews()
{
    // Removing the rows deletes the items and the ids in them, so archiving finds nothing until a
    // new preview. The date ranges stay as entered.
    for (QTableWidget* table : {archive_preview_table, bills_archive_preview_table}) {
        if (table)
            table->setRowCount(0);
    }
}
