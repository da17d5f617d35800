/*
 * Keeps one attachment path in a read-only line edit, which is both the display and the only
 * store. Browse, Clear and outside callers go through set_path, so the Clear button's state
 * follows the text.
 */
#include "windows/trade_ledgers/attachment_field.h"

#include "documents/user_interaction.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

AttachmentField::AttachmentField(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    path_input = new QLineEdit;
    path_input->setReadOnly(true);
    path_input->setPlaceholderText(QStringLiteral("No attachment"));
    row->addWidget(path_input);
    browse_button = new QPushButton(QStringLiteral("Browse..."));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could open the
    // chooser instead of pressing the dialog's own button.
    browse_button->setAutoDefault(false);
    connect(browse_button, &QPushButton::clicked, this, [this] { _browse(); });
    row->addWidget(browse_button);
    clear_button = new QPushButton(QStringLiteral("Clear"));
    clear_button->setAutoDefault(false);
    clear_button->setEnabled(false);
    connect(clear_button, &QPushButton::clicked, this, [this] { set_path(QString()); });
    row->addWidget(clear_button);
}

QString AttachmentField::path() const { return path_input->text(); }

void AttachmentField::set_path(const QString& path)
{
    path_input->setText(path);
    clear_button->setEnabled(!path.isEmpty());
}

void AttachmentField::_browse()
{
    const QString path = user_interaction().ask_open_path(
        this, QStringLiteral("Select Document"), QString(),
        QStringLiteral(
            "All Files (*.*);;PDF Files (*.pdf);;Image Files (*.png *.jpg *.jpeg);;Word Documents (*.doc *.docx)"));
    // An empty answer means no file was chosen, and the path already shown stays.
    if (!path.isEmpty())
        set_path(path);
}
