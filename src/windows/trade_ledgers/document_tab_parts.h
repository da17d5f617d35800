#pragma once

#include <QCheckBox>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <algorithm>

class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

// Parts the document tabs of both ledgers share.

// The top of a document tab, built into `tab`: its layout, the "Add ..." row and the search row.
struct DocumentTabTop {
    QVBoxLayout* layout = nullptr;
    QPushButton* add = nullptr;
    QLineEdit* search = nullptr;
};
DocumentTabTop document_tab_top(QWidget* tab, const QString& add_text, const QString& search_placeholder);

// "Attachment: {path}" and how to open it, the tip of a list's clip.
QString attachment_tip(const QString& path);

// A list's clip cell for an attachment at `path`, in any role: "📎" centred, its tool tip the
// above; nothing for an empty path.
QVariant attachment_clip(const QString& path, int role);

// Whether any of a load's documents shows a clip (has an attachment path): what its list's clip
// column is shown for, asked once as the list loads, whatever its search leaves.
template <typename Documents>
bool any_attachment(const Documents& documents)
{
    return std::any_of(documents.cbegin(), documents.cend(),
                       [](const auto& document) { return !document.attachment_path.isEmpty(); });
}

// Opens a document's attachment, or says it has gone.
void open_document_attachment(QWidget* parent, const QString& path);

// Sizing to the contents measures the visible rows and this many more: measuring every row of a
// list of thousands would stall each fill.
void measure_few_rows(QTableView* table);

// The purchase ledger's dates in its lists: "YYYY-MM-DD" as dd/mm/yyyy; a dd/mm/yyyy text as it
// is; anything else trimmed.
QString purchase_date_display(const QString& date_text);

// Ticks or unticks `ids` in a list's tick set.
void tick_ids(QSet<qint64>& ticked, const QVector<qint64>& ids, bool tick);

// A "select all" box laid over the header of a list's tick column (column 0), following the
// header as it moves and resizes. The tab connects its state to its tick set.
class SelectAllBox : public QCheckBox {
    Q_OBJECT
public:
    // The invoices' box sits 2 px below the header's top, the bills' in its middle.
    enum class Placement { Top, Middle };
    SelectAllBox(QTableView* table, Placement placement);

    void place();
    // Shows whether every shown row is ticked, without telling anyone.
    void show_all_ticked(bool all);

private:
    QTableView* table_;
    Placement placement_;
};
