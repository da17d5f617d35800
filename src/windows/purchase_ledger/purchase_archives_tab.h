#pragma once

#include "services/purchase/purchase_archives.h"

#include <QVector>
#include <QWidget>

class BasePage;
class QTableWidget;

// The purchase page's "Archives" tab: the archived bills, each with its "Unarchive".
class PurchaseArchivesTab : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseArchivesTab(BasePage& page);

    void load_archives();
    void unarchive_item(const purchase::PurchaseItem& entry);

    QTableWidget* archives_table = nullptr;
    // The rows listed, in the order drawn; each row's actions cell holds its position here.
    QVector<purchase::PurchaseItem> archived_items;

signals:
    // A bill came back; the page reloads the archives and the bills through its loaders.
    void bill_unarchived();

private:
    BasePage& page;
};
