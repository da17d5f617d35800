#include "windows/purchase_ledger/purchase_tab_parts.h"

#include "documents/attachment_opener.h"
#include "documents/user_interaction.h"

#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>

QString purchase_date_display(const QString& date_text)
{
    if (date_text.isEmpty())
        return QString();
    if (date_text.size() == 10 && date_text.contains(QLatin1Char('-'))) {
        const QDate date = QDate::fromString(date_text, QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : date_text;
    }
    if (date_text.size() == 10 && date_text.contains(QLatin1Char('/')))
        return date_text;
    return date_text.trimmed();
}

void open_document_attachment(QWidget* parent, const QString& path)
{
    if (!QFileInfo(path.trimmed()).isFile()) {
        user_interaction().warning(parent, QStringLiteral("File Not Found"),
                                   QStringLiteral("The attachment file could not be found:\n") + path);
        return;
    }
    attachment_opener().open_file(path.trimmed());
}

QTableWidget* document_list_table()
{
    auto* table = new QTableWidget;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(true);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}
