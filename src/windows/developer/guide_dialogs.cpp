/*
 * Lays out the user guide editor's four insert dialogs and turns their fields into small entry
 * structs. Each constructor builds its form and closes it with the shared OK and Cancel row; the
 * caller reads entry() once the dialog has been accepted. The input is not checked here, so an
 * empty address or image path is accepted and left to the caller. entry() reads the widgets
 * themselves, so the dialog must still exist when it is called.
 */
#include "windows/developer/guide_dialogs.h"

#include "documents/user_interaction.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Ties the box's two signals to the dialog, without which a press on OK or Cancel would not close
// it. Called last in the constructors, since it appends the row at the bottom of the layout.
void add_ok_cancel(QDialog* dialog, QBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// A box for one side of a picture. At its minimum, 0, it shows "Auto" in place of "0 px", while
// value() still gives 0, the number GuideImageEntry takes as automatic. The special text belongs
// to the minimum, so a range that starts elsewhere would break this.
QSpinBox* size_box(const QString& tooltip)
{
    auto* box = new QSpinBox;
    box->setRange(0, 2000);
    box->setValue(0);
    box->setSuffix(QStringLiteral(" px"));
    box->setSpecialValueText(QStringLiteral("Auto"));
    box->setToolTip(tooltip);
    return box;
}

}  // namespace

GuideLinkDialog::GuideLinkDialog(const QString& selection, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Insert Link"));
    resize(400, 150);
    // The layout is installed on the dialog, which becomes the parent of the widgets added to it;
    // that is why they are made without one.
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    url_input = new QLineEdit;
    url_input->setPlaceholderText(QStringLiteral("https://www.example.com"));
    text_input = new QLineEdit;
    text_input->setPlaceholderText(QStringLiteral("Link Text (optional - uses selected text if empty)"));
    // With nothing selected the field stays empty and its placeholder shows.
    if (!selection.isEmpty())
        text_input->setText(selection);
    form->addRow(QStringLiteral("URL:"), url_input);
    form->addRow(QStringLiteral("Link Text:"), text_input);
    layout->addLayout(form);
    add_ok_cancel(this, layout);
}

// Hands back the same struct as GuideLinkDialog but takes no selection, so its text starts empty.
GuideHeadingLinkDialog::GuideHeadingLinkDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Insert Heading Link"));
    resize(400, 140);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    url_input = new QLineEdit;
    url_input->setPlaceholderText(QStringLiteral("https://www.example.com"));
    text_input = new QLineEdit;
    text_input->setPlaceholderText(QStringLiteral("Link text (e.g. Company Name)"));
    form->addRow(QStringLiteral("URL:"), url_input);
    form->addRow(QStringLiteral("Text:"), text_input);
    layout->addLayout(form);
    add_ok_cancel(this, layout);
}

GuideImageDialog::GuideImageDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Insert Image"));
    resize(480, 380);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Image source:")));
    from_file_radio = new QRadioButton(QStringLiteral("From File (browse to select)"));
    // The two radio buttons get the same parent, so Qt unchecks one when the other is checked,
    // without a button group. entry() therefore reads only this one.
    from_file_radio->setChecked(true);
    from_url_radio = new QRadioButton(QStringLiteral("From URL"));
    layout->addWidget(from_file_radio);
    layout->addWidget(from_url_radio);

    auto* form = new QFormLayout;
    auto* path_row = new QHBoxLayout;
    // One field serves both sources; whether it holds a path or an address is told by the radio
    // button alone.
    path_input = new QLineEdit;
    path_input->setPlaceholderText(QStringLiteral("Click Browse or paste path/URL..."));
    auto* browse = new QPushButton(QStringLiteral("Browse..."));
    connect(browse, &QPushButton::clicked, this, &GuideImageDialog::do_browse);
    path_row->addWidget(path_input, 1);
    path_row->addWidget(browse);
    form->addRow(QStringLiteral("Path/URL:"), path_row);
    alt_input = new QLineEdit;
    alt_input->setPlaceholderText(QStringLiteral("Description (for accessibility)"));
    form->addRow(QStringLiteral("Alt Text:"), alt_input);
    link_input = new QLineEdit;
    link_input->setPlaceholderText(QStringLiteral("Optional: web address that opens when the image is clicked"));
    form->addRow(QStringLiteral("Link URL (optional):"), link_input);
    layout->addLayout(form);

    auto* resize_label = new QLabel(QStringLiteral("Resize (optional, leave empty for auto):"));
    resize_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(resize_label);
    auto* size_form = new QFormLayout;
    auto* size_row = new QHBoxLayout;
    // The sides are independent: a width of 300 with the height left at "Auto" comes back as 300
    // and 0.
    width_spin = size_box(QStringLiteral("Width in pixels (0 = auto)"));
    height_spin = size_box(QStringLiteral("Height in pixels (0 = auto)"));
    size_row->addWidget(width_spin);
    size_row->addWidget(new QLabel(QStringLiteral("×")));
    size_row->addWidget(height_spin);
    size_form->addRow(QStringLiteral("Width × Height:"), size_row);
    layout->addLayout(size_form);
    add_ok_cancel(this, layout);
}

void GuideImageDialog::do_browse()
{
    const QString path = user_interaction().ask_open_path(
        this, QStringLiteral("Select Image"), QString(),
        QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp *.webp);;All Files (*)"));
    // An empty path leaves what the field already holds.
    if (!path.isEmpty())
        path_input->setText(path);
}

GuideTableDialog::GuideTableDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Insert Table"));
    resize(300, 200);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    rows_spin = new QSpinBox;
    // The ranges keep the result between 1 × 1 and 20 × 10, so the caller never gets a table
    // without cells. Left untouched, the dialog gives 3 × 3 with a header, which is reported apart
    // from the row count.
    rows_spin->setRange(1, 20);
    rows_spin->setValue(3);
    columns_spin = new QSpinBox;
    columns_spin->setRange(1, 10);
    columns_spin->setValue(3);
    form->addRow(QStringLiteral("Rows:"), rows_spin);
    form->addRow(QStringLiteral("Columns:"), columns_spin);
    layout->addLayout(form);
    header_check = new QCheckBox(QStringLiteral("Include Header Row"));
    header_check->setChecked(true);
    layout->addWidget(header_check);
    add_ok_cancel(this, layout);
}

GuideLinkEntry GuideLinkDialog::entry() const { return {url_input->text(), text_input->text()}; }

GuideLinkEntry GuideHeadingLinkDialog::entry() const { return {url_input->text(), text_input->text()}; }

// Filled by position, so the order must follow the fields of GuideImageEntry. The three strings,
// like the two numbers, could be swapped without an error from the compiler.
GuideImageEntry GuideImageDialog::entry() const
{
    return {from_file_radio->isChecked(), path_input->text(), alt_input->text(), link_input->text(), width_spin->value(),
            height_spin->value()};
}

// By position again, rows before columns: 5 rows of 2 swapped would compile and give 2 rows of 5.
GuideTableEntry GuideTableDialog::entry() const
{
    return {rows_spin->value(), columns_spin->value(), header_check->isChecked()};
}
