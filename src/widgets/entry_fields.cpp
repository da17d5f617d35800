#include "widgets/entry_fields.h"

#include "widgets/readable_combo.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QTableWidget>

QLineEdit* create_date_input(const QDate& initial, int width, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setInputMask(QStringLiteral("99/99/9999;_"));
    field->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    if (initial.isValid())
        field->setText(initial.toString(QStringLiteral("dd/MM/yyyy")));
    if (width > 0)
        field->setFixedWidth(width);
    return field;
}

void make_searchable_combo(QComboBox* combo)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    apply_readable_combo_stylesheet(combo);
}

QString picked_or_typed_code(const QComboBox* combo)
{
    const QString typed = combo->currentText().trimmed();
    // An entry stays current while its text is typed over: the text decides.
    if (combo->currentIndex() > 0 && typed == combo->itemText(combo->currentIndex()))
        return combo->currentData().toString();
    if (typed.isEmpty())
        return QString();
    const QString code = typed.section(QStringLiteral(" - "), 0, 0).trimmed();
    return combo->findData(code) > 0 ? code : QString();
}

QString picked_or_typed_any_code(const QComboBox* combo)
{
    const QString typed = combo->currentText().trimmed();
    if (combo->currentIndex() > 0 && typed == combo->itemText(combo->currentIndex()))
        return combo->currentData().toString();
    if (typed.isEmpty() || (combo->count() > 0 && typed == combo->itemText(0)))
        return QString();
    return typed.section(QStringLiteral(" - "), 0, 0).trimmed();
}

void pick_listed_code(QComboBox* combo, const QString& code)
{
    if (code.isEmpty())
        return;
    const int index = combo->findData(code);
    if (index > 0)
        combo->setCurrentIndex(index);
}

int row_of_cell_widget(const QTableWidget* table, const QWidget* cell_widget)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->cellWidget(row, column) == cell_widget)
                return row;
        }
    }
    return -1;
}
