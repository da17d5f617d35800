/*
 * Builds the widgets that the sales document previews put together: styled action buttons, the
 * page view and a collapsible table of logged activity. The activity panel is built only once the
 * log has been read and found to hold entries, so a preview of a document without any gets no
 * extra widget. Widgets are created without a parent and pass to the dialog through the layout
 * they are added to; the page view is returned for the caller to add. Button actions and the
 * panel's toggle run through Qt connections that end with their receiver.
 */
#include "windows/sales_ledger/preview_parts.h"

#include "core/console.h"
#include "core/error_text.h"
#include "ledger/document_activity_log.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

QString button_style(const QString& colour, const QString& hover, const QString& text)
{
    // The placeholders are numbered by argument, not by position in the text: %3, the text colour,
    // appears before %2, the hover background.
    return QStringLiteral("QPushButton { background-color: %1; color: %3; font-weight: bold; padding: 8px 16px; "
                          "border-radius: 4px; } QPushButton:hover { background-color: %2; }")
        .arg(colour, hover, text);
}

namespace {

QWidget* document_activity_panel(const Records& entries)
{
    auto* box = new QGroupBox;
    auto* layout = new QVBoxLayout(box);
    // The label is kept without its arrow so that the toggle can rebuild the whole caption on each
    // click. With 3 entries it reads "📋 Activity Log (3 entries) " and then ▶ or ▼.
    const QString label = QStringLiteral("📋 Activity Log (") + QString::number(entries.size()) + QStringLiteral(" entries) ");
    auto* toggle = new QPushButton(label + QStringLiteral("▶"));
    toggle->setObjectName(QStringLiteral("activity_toggle"));
    toggle->setFlat(true);
    toggle->setStyleSheet(QStringLiteral("QPushButton { font-size: 14px; font-weight: bold; background: #f8f9fa; "
                                         "text-align: left; } QPushButton:hover { background: #e9ecef; }"));
    auto* table = new QTableWidget(entries.size(), 4);
    table->setObjectName(QStringLiteral("activity_table"));
    table->setHorizontalHeaderLabels({QStringLiteral("Date/Time"), QStringLiteral("Activity"), QStringLiteral("Description"),
                                      QStringLiteral("User")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < entries.size(); ++row) {
        const Record& entry = entries.at(row);
        const QString user = entry.value(QStringLiteral("user_name")).toString();
        // These cells must stay in the order of the four header labels. An entry without a user
        // name is shown as done by "System".
        const QStringList cells = {entry.value(QStringLiteral("created_at")).toString(),
                                   entry.value(QStringLiteral("activity_type")).toString(),
                                   entry.value(QStringLiteral("activity_description")).toString(),
                                   user.isEmpty() ? QStringLiteral("System") : user};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    // Widths are measured from the cells, so this has to come after the rows are filled.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMaximumHeight(300);
    // Starts hidden to match the ▶ given to the button above; the two must change together.
    table->hide();
    // The table is the connection's receiver, so the lambda is dropped when the table is
    // destroyed. The arrow is chosen after the visibility has changed and so shows the new state.
    QObject::connect(toggle, &QPushButton::clicked, table, [toggle, table, label] {
        table->setVisible(!table->isVisible());
        toggle->setText(label + (table->isVisible() ? QStringLiteral("▼") : QStringLiteral("▶")));
    });
    layout->addWidget(toggle);
    layout->addWidget(table);
    return box;
}

}  // namespace

void add_document_activity_panel(QBoxLayout* layout, DatabaseService& db, const QString& document_type,
                                 qint64 document_id)
{
    try {
        const Records entries = get_document_activity_log(db, document_type, document_id);
        if (!entries.isEmpty())
            layout->addWidget(document_activity_panel(entries));
    } catch (const std::exception& error) {
        // Catches a failure in reading the log as well as in building the panel, so neither
        // reaches the preview that called.
        console::print(QStringLiteral("Error building activity log panel: ") + error_text(error));
    }
}

void add_preview_button(QBoxLayout* row, QDialog* dialog, const QString& text, const QString& style,
                        const std::function<void()>& action)
{
    auto* button = new QPushButton(text);
    if (!style.isEmpty())
        button->setStyleSheet(style);
    // With the dialog as receiver the connection ends when the dialog does. The connection keeps
    // its own copy of the action, but whatever the action captured by reference must last as long
    // as the dialog can be clicked.
    QObject::connect(button, &QPushButton::clicked, dialog, action);
    row->addWidget(button);
}

QWidget* document_page_view(const QString& object_name, const QString& html)
{
    auto* view = new QTextBrowser;
    view->setObjectName(object_name);
    // A click on a link in the document neither replaces the page shown nor opens a browser.
    view->setOpenLinks(false);
    view->setStyleSheet(QStringLiteral("QTextBrowser { border: 1px solid #ddd; border-radius: 4px; "
                                       "background: white; padding: 20px; }"));
    view->setHtml(html);
    return view;
}
