#include "widgets/entry_fields.h"

#include "widgets/readable_combo.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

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
