// The "Branding & Customization" tab: the program's name, title, colours, icons and the
// developer's branding at the foot of the sidebar.
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/branding_settings.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/branding_tab.h"
#include "windows/main_window.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Makes a spin box without a parent; the form row it is added to later adopts and deletes it. With
// `arrows` false the up and down buttons disappear, but typing, the wheel and the arrow keys still
// change the value.
QSpinBox* spin_box(int minimum, int maximum, int value, const QString& tooltip = QString(), bool arrows = true)
{
    auto* box = new QSpinBox;
    // The range must come before the value: a new QSpinBox allows 0 to 99 and setValue cuts
    // anything outside the current range, so 100 would become 99 if it were set first.
    box->setRange(minimum, maximum);
    box->setValue(value);
    // The suffix is display only. value() still returns the bare number, so a box showing "18 px"
    // gives 18 to the save.
    box->setSuffix(QStringLiteral(" px"));
    box->setToolTip(tooltip);
    if (!arrows)
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

// Read-only stops typing but not setText, so these fields change only through the pickers, the
// Browse and Clear buttons and a load. The placeholder is not the field's text: until something is
// set, text() returns an empty string even though a colour or hint is visible.
QLineEdit* read_only_field(const QString& placeholder)
{
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    field->setPlaceholderText(placeholder);
    return field;
}

// The item texts double as the values put into the form by the save, and select_alignment matches
// loaded values against them, so renaming an item also changes what is stored and what is
// recognised.
QComboBox* alignment_combo(const QString& tooltip)
{
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    combo->setCurrentText(QStringLiteral("Center"));
    combo->setToolTip(tooltip);
    return combo;
}

// The colour is pasted into the style sheet as text, so it has to be in a form Qt style sheets
// understand, such as #2c3e50. The fixed border keeps the swatch's edge visible when its colour
// equals the background.
void paint_swatch(QLabel* swatch, const QString& colour)
{
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #7f8c8d;").arg(colour));
}

// Selects the item whose text equals `value` ignoring case; any other value keeps the box as it is.
void select_alignment(QComboBox* combo, const QString& value)
{
    for (int i = 0; i < combo->count(); ++i) {
        // A stored "left" finds "Left". A change of index makes the box emit currentTextChanged,
        // which is wired to an immediate write, so a caller that only fills the controls has to
        // block the box's signals first.
        if (combo->itemText(i).compare(value, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// Ends in one of three states: `empty_text` when there is no file, `invalid_text` when the file
// cannot be read as a picture, or the scaled picture. A QLabel shows either text or a pixmap, so
// setting one replaces the other.
void draw_preview(QLabel* preview, const QString& path, const QSize& box, const QString& empty_text,
                  const QString& invalid_text)
{
    // isFile is false for a directory as well as for a missing path, so both end in the empty text
    // rather than the invalid one.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        preview->setPixmap(QPixmap());
        preview->setText(empty_text);
        return;
    }
    // The constructor reports no error. A file that Qt has no reader for, or that is damaged,
    // gives a null pixmap, which is the only sign of failure.
    const QPixmap picture(path);
    if (picture.isNull()) {
        preview->setPixmap(QPixmap());
        preview->setText(invalid_text);
        return;
    }
    // The picture is fitted inside `box` with its proportions kept: 128x64 in a 64x64 box becomes
    // 64x32. Smaller pictures are enlarged as well, so 16x16 becomes 64x64.
    preview->setPixmap(picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

// The control pointers are null until the two group builders have run, so the connections to the
// controls must follow them. The tab keeps a reference to the page, which therefore has to outlive
// it.
BrandingTab::BrandingTab(BasePage& page) : page(page)
{
    // The tab scrolls on its own, inside the page's scroll area.
    QScrollArea* scroll = this;
    // Lets the content widget follow the width of the visible area; otherwise it would keep its
    // own size and the word-wrapped labels would not adapt to the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    auto* note = new QLabel(QStringLiteral("Customize your software branding\n"
                                           "Add a logo, developer name and website link to show in the sidebar."));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* groups = new QHBoxLayout;
    // Equal stretch factors make the two groups share the width evenly.
    groups->addWidget(_software_group(), 1);
    groups->addWidget(_developer_group(), 1);
    layout->addLayout(groups);

    auto* save = new QPushButton(QStringLiteral("💾 Save Branding Settings"));
    connect(save, &QPushButton::clicked, this, &BrandingTab::save_branding_settings);
    layout->addWidget(save);
    // Takes up any spare height, so the controls stay together at the top of a tall window.
    layout->addStretch();

    // Only these five controls write as soon as they change; the other inputs wait for the Save
    // button, apart from the name colour, whose picker calls the layout write itself. Connecting
    // after the builders have set their default values keeps those defaults from being written as
    // if a user had chosen them.
    connect(software_icon_size_spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &BrandingTab::on_software_icon_size_changed);
    // The lambda drops the signal's argument, because on_layout_changed takes none and reads every
    // layout control afresh.
    connect(logo_alignment_combo, &QComboBox::currentTextChanged, this, [this] { on_layout_changed(); });
    connect(name_alignment_combo, &QComboBox::currentTextChanged, this, [this] { on_layout_changed(); });
    connect(top_padding_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { on_layout_changed(); });
    connect(logo_name_spacing_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { on_layout_changed(); });

    // QScrollArea needs the content's layout to be in place before setWidget, or the content may
    // not show. From here on the scroll area owns `content` and everything in it.
    scroll->setWidget(content);
}

// `field` is a reference to a member pointer, so this call is what creates the control and fills
// the member. The swatch starts in the placeholder's colour and therefore matches the hint shown
// in the empty field.
QHBoxLayout* BrandingTab::_colour_row(QLineEdit*& field, const QString& placeholder, void (BrandingTab::*pick)())
{
    auto* row = new QHBoxLayout;
    field = read_only_field(placeholder);
    auto* button = new QPushButton(QStringLiteral("Pick"));
    connect(button, &QPushButton::clicked, this, pick);
    auto* swatch = new QLabel;
    swatch->setFixedSize(35, 35);
    paint_swatch(swatch, placeholder);
    // The field's pointer is the key by which _set_colour_field finds the swatch again, so the
    // entry can only be made once `field` has been assigned.
    colour_swatches_.insert(field, swatch);
    row->addWidget(field, 1);
    row->addWidget(button);
    row->addWidget(swatch);
    return row;
}

// Fills the member behind `field`, as _colour_row does. The row knows nothing of a preview, so a
// `clear` method whose picture has one must reset it itself. Tips left at their empty default mean
// no tooltip.
QHBoxLayout* BrandingTab::_picture_row(QLineEdit*& field, const QString& placeholder, void (BrandingTab::*browse)(),
                                       void (BrandingTab::*clear)(), const QString& browse_tip, const QString& clear_tip)
{
    auto* row = new QHBoxLayout;
    field = read_only_field(placeholder);
    auto* browse_button = new QPushButton(QStringLiteral("Browse"));
    browse_button->setToolTip(browse_tip);
    connect(browse_button, &QPushButton::clicked, this, browse);
    auto* clear_button = new QPushButton(QStringLiteral("Clear"));
    clear_button->setToolTip(clear_tip);
    connect(clear_button, &QPushButton::clicked, this, clear);
    row->addWidget(field, 1);
    row->addWidget(browse_button);
    row->addWidget(clear_button);
    return row;
}

QGroupBox* BrandingTab::_software_group()
{
    // A single & in a group box title marks a shortcut key, so the doubled one is needed to show
    // one "&".
    auto* software = new QGroupBox(QStringLiteral("Software Name && Icon (Sidebar Top-Left)"));
    auto* software_form = new QFormLayout(software);
    software_name_input = new QLineEdit;
    software_name_input->setPlaceholderText(QStringLiteral("Enter software name (e.g., Bookkeeping)"));
    software_form->addRow(QStringLiteral("Software Name:"), software_name_input);
    app_title_input = new QLineEdit;
    app_title_input->setPlaceholderText(QStringLiteral("Enter app title (e.g., Corvella App)"));
    software_form->addRow(QStringLiteral("App Title (Window Title):"), app_title_input);
    software_name_font_size_spin = spin_box(8, 48, 18);
    software_form->addRow(QStringLiteral("Font Size:"), software_name_font_size_spin);
    software_form->addRow(QStringLiteral("Top Bar Background:"),
                          _colour_row(software_top_bar_color_input, QStringLiteral("#2c3e50"),
                                     &BrandingTab::pick_software_top_bar_color));
    software_form->addRow(QStringLiteral("Top Bar Text Color:"),
                          _colour_row(software_top_bar_text_color_input, QStringLiteral("#ffffff"),
                                     &BrandingTab::pick_software_top_bar_text_color));
    top_bar_border_checkbox = new QCheckBox(QStringLiteral("Show Border (Underline)"));
    // Ticked by default; a load changes it only when a stored value exists.
    top_bar_border_checkbox->setChecked(true);
    software_form->addRow(top_bar_border_checkbox);
    software_form->addRow(QStringLiteral("Software Icon:"),
                          _picture_row(software_icon_path_input, QStringLiteral("No icon selected"),
                                      &BrandingTab::browse_software_icon, &BrandingTab::clear_software_icon));
    software_icon_preview = new QLabel(QStringLiteral("No icon"));
    // The label is larger than the 64x64 box the icon is scaled into, which leaves a margin of at
    // least 8 pixels around the picture.
    software_icon_preview->setFixedSize(80, 80);
    software_icon_preview->setAlignment(Qt::AlignCenter);
    software_form->addRow(QStringLiteral("Icon Preview:"), software_icon_preview);
    software_icon_size_spin = spin_box(16, 100, 32, QStringLiteral("Size of software icon in the sidebar header (16-100 pixels)"),
                                       false);
    software_form->addRow(QStringLiteral("Icon Size:"), software_icon_size_spin);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    software_form->addRow(separator);
    // The path row and its note share one vertical box so that the form's single label covers
    // both. This icon has no preview, unlike the software icon and the logo.
    auto* app_icon_box = new QVBoxLayout;
    app_icon_box->addLayout(_picture_row(app_icon_path_input, QStringLiteral("Select .ico file for executable icon"),
                                        &BrandingTab::browse_app_icon, &BrandingTab::clear_app_icon,
                                        QStringLiteral("Select .ico file for executable icon (shown in file explorer, taskbar, etc.)"),
                                        QStringLiteral("Clear application icon selection")));
    auto* app_icon_note = new QLabel(QStringLiteral(
        "Icon file (.ico) used for the executable in published files. This icon appears in Windows file explorer, "
        "taskbar, and shortcuts."));
    app_icon_note->setTextFormat(Qt::PlainText);
    app_icon_note->setWordWrap(true);
    app_icon_box->addWidget(app_icon_note);
    software_form->addRow(QStringLiteral("Application Icon (for EXE):"), app_icon_box);
    logo_alignment_combo = alignment_combo(QStringLiteral("Horizontal alignment of the logo"));
    software_form->addRow(QStringLiteral("Logo Alignment:"), logo_alignment_combo);
    name_alignment_combo = alignment_combo(QStringLiteral("Horizontal alignment of the software name"));
    software_form->addRow(QStringLiteral("Name Alignment:"), name_alignment_combo);
    top_padding_spin = spin_box(0, 50, 5,
                                QStringLiteral("Spacing from the top of the header area (space between sidebar menu and logo)"),
                                false);
    software_form->addRow(QStringLiteral("Top Padding:"), top_padding_spin);
    logo_name_spacing_spin =
        spin_box(0, 30, 4, QStringLiteral("Spacing between logo and software name text (vertical gap)"), false);
    software_form->addRow(QStringLiteral("Logo-Name Spacing:"), logo_name_spacing_spin);
    software_form->addRow(QStringLiteral("Name Font Color:"),
                          _colour_row(software_name_color_input, QStringLiteral("#95a5a6"),
                                     &BrandingTab::pick_software_name_color));
    return software;
}

// Nothing in this group is wired to an immediate write. Its values reach the database only when
// save_branding_settings reads them.
QGroupBox* BrandingTab::_developer_group()
{
    auto* developer = new QGroupBox(QStringLiteral("Developer Branding (Footer/Dashboard)"));
    auto* developer_form = new QFormLayout(developer);
    developer_name_input = new QLineEdit;
    developer_name_input->setPlaceholderText(QStringLiteral("Enter your name or company name"));
    developer_form->addRow(QStringLiteral("Developer Name:"), developer_name_input);
    website_url_input = new QLineEdit;
    website_url_input->setPlaceholderText(QStringLiteral("https://www.example.com"));
    developer_form->addRow(QStringLiteral("Website URL:"), website_url_input);
    developer_form->addRow(QStringLiteral("Logo:"), _picture_row(logo_path_input, QStringLiteral("No logo selected"),
                                                               &BrandingTab::browse_logo, &BrandingTab::clear_logo));
    logo_preview = new QLabel(QStringLiteral("No logo"));
    logo_preview->setFixedHeight(120);
    logo_preview->setAlignment(Qt::AlignCenter);
    developer_form->addRow(QStringLiteral("Preview:"), logo_preview);
    developer_form->addRow(QStringLiteral("Section Background:"),
                           _colour_row(developer_branding_color_input, QStringLiteral("#1a252f"),
                                      &BrandingTab::pick_developer_branding_color));
    developer_form->addRow(QStringLiteral("Logo Background:"),
                           _colour_row(developer_logo_bg_color_input, QStringLiteral("#34495e"),
                                      &BrandingTab::pick_developer_logo_bg_color));
    return developer;
}

// Keeps a field and its swatch in step, so colours should be set through here and not with setText
// alone. A field without a registered swatch gets only the text, since the hash returns null for
// an unknown key.
void BrandingTab::_set_colour_field(QLineEdit* field, const QString& colour)
{
    field->setText(colour);
    if (QLabel* swatch = colour_swatches_.value(field))
        paint_swatch(swatch, colour);
}

void BrandingTab::load_branding_settings()
{
    if (!software_name_input)
        return;
    // Filling the controls is not a user's change: no immediate writes.
    const QSignalBlocker block_size(software_icon_size_spin);
    // Each blocker lasts until the method returns, also after an exception. These five controls
    // are the ones wired to immediate writes; without the blockers, each value that differs from
    // the one shown would be written back and the sidebar reloaded while the form is still half
    // filled.
    const QSignalBlocker block_logo(logo_alignment_combo);
    const QSignalBlocker block_name(name_alignment_combo);
    const QSignalBlocker block_padding(top_padding_spin);
    const QSignalBlocker block_spacing(logo_name_spacing_spin);
    try {
        const branding_settings::LoadedBranding loaded = branding_settings::load_branding(*page.db);
        // The values tested like this one are optional: when absent, the control keeps what it
        // shows, which on a first load is the builder's default. The untested ones, such as the
        // title and the icon size, always overwrite the control.
        if (loaded.software_name)
            software_name_input->setText(*loaded.software_name);
        app_title_input->setText(loaded.app_title);
        if (loaded.software_name_font_size)
            software_name_font_size_spin->setValue(*loaded.software_name_font_size);
        if (loaded.top_bar_color)
            _set_colour_field(software_top_bar_color_input, *loaded.top_bar_color);
        if (loaded.top_bar_text_color)
            _set_colour_field(software_top_bar_text_color_input, *loaded.top_bar_text_color);
        if (loaded.show_border)
            top_bar_border_checkbox->setChecked(*loaded.show_border);
        if (loaded.developer_branding_color)
            _set_colour_field(developer_branding_color_input, *loaded.developer_branding_color);
        software_icon_size_spin->setValue(loaded.software_icon_size);
        if (loaded.developer_logo_bg_color)
            _set_colour_field(developer_logo_bg_color_input, *loaded.developer_logo_bg_color);
        if (loaded.software_icon_path) {
            software_icon_path_input->setText(*loaded.software_icon_path);
            if (QFileInfo(*loaded.software_icon_path).isFile())
                update_software_icon_preview(*loaded.software_icon_path);
        }
        if (loaded.app_icon_path)
            app_icon_path_input->setText(*loaded.app_icon_path);
        select_alignment(logo_alignment_combo, loaded.logo_alignment);
        select_alignment(name_alignment_combo, loaded.name_alignment);
        top_padding_spin->setValue(loaded.top_padding);
        logo_name_spacing_spin->setValue(loaded.logo_name_spacing);
        software_name_color_input->setText(loaded.name_color);
        if (loaded.developer_name)
            developer_name_input->setText(*loaded.developer_name);
        if (loaded.developer_website)
            website_url_input->setText(*loaded.developer_website);
        if (loaded.developer_logo_path) {
            logo_path_input->setText(*loaded.developer_logo_path);
            update_logo_preview(*loaded.developer_logo_path);
        }
    } catch (const std::exception& error) {
        // A failed load is reported on the console only, with no dialog. The method then carries
        // on, so listeners still get their signal.
        console::print(QStringLiteral("Error loading branding settings: ") + error_text(error));
    }
    // Stands outside the try block so that a failure does not hold it back. The blockers above
    // silence only their own controls, not this tab's signals.
    emit branding_loaded();
}

// Gathers every control into one form, saves it, and only on success updates the window title and
// tells the rest of the program. Permission is checked before anything is read or written.
void BrandingTab::save_branding_settings()
{
    if (!page.ensure_can_modify())
        return;
    branding_settings::BrandingForm form;
    form.software_name = software_name_input->text();
    form.app_title = app_title_input->text();
    form.software_name_font_size = software_name_font_size_spin->value();
    form.top_bar_color = software_top_bar_color_input->text();
    form.top_bar_text_color = software_top_bar_text_color_input->text();
    form.show_border = top_bar_border_checkbox->isChecked();
    form.software_icon_path = software_icon_path_input->text();
    form.software_icon_size = software_icon_size_spin->value();
    form.app_icon_path = app_icon_path_input->text();
    form.logo_alignment = logo_alignment_combo->currentText();
    form.name_alignment = name_alignment_combo->currentText();
    form.top_padding = top_padding_spin->value();
    form.logo_name_spacing = logo_name_spacing_spin->value();
    form.name_color = software_name_color_input->text();
    form.developer_name = developer_name_input->text();
    form.website = website_url_input->text();
    form.developer_logo_path = logo_path_input->text();
    form.developer_branding_color = developer_branding_color_input->text();
    form.developer_logo_bg_color = developer_logo_bg_color_input->text();

    // Declared outside the try block so that a thrown error and a failure reported by
    // save_branding both end in the one check below. After a throw `saved` still has its default,
    // so that default must be false for the error dialog to appear.
    branding_settings::SaveOutcome outcome;
    try {
        outcome = branding_settings::save_branding(*page.db, form);
    } catch (const std::exception& error) {
        outcome.error = error_text(error);
    }
    if (!outcome.saved) {
        // Returning here leaves the title alone and sends no announcement. The controls keep what
        // was entered, so the user can correct it and save again.
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save branding settings:\n") + outcome.error);
        return;
    }
    if (page.parent_window) {
        // " My App " becomes "My App", and a title of blanks only falls back to "Corvella App", so
        // the window never gets an empty title from here.
        const QString title = form.app_title.trimmed();
        page.parent_window->setWindowTitle(title.isEmpty() ? QStringLiteral("Corvella App") : title);
    }
    user_interaction().information(
        this, QStringLiteral("Success"),
        QStringLiteral("Branding settings saved successfully!\n\nChanges applied:\n- App title (window title) - updated "
                       "immediately\n- Software name and font size\n- Top bar background color and text color\n- "
                       "Developer branding section background color\n- Developer logo background color\n- Software "
                       "icon\n\nNote: Some changes may require refreshing the application."));
    // Reached only after a successful save, so listeners are never told of branding that was not
    // stored.
    page.announce(BookChange::branding);
}

// Shared by the software icon and the logo, which differ only in the field, the texts, the copy
// function and the preview method passed in. It writes no setting itself: the path waits in the
// field until save_branding_settings reads it.
void BrandingTab::_browse_picture(QLineEdit* field, const QString& title, const QString& filter,
                                    branding_settings::PictureCopy (*copy_into_folder)(const QString&),
                                    const QString& failure, void (BrandingTab::*preview)(const QString&))
{
    if (!page.ensure_can_modify())
        return;
    // An empty path is taken as a cancelled dialog, and the earlier choice stays.
    const QString path = user_interaction().ask_open_path(this, title, QString(), filter);
    if (path.isEmpty())
        return;
    // A name that is no file goes into the field as chosen; only a real file is copied.
    QString shown = path;
    if (QFileInfo(path).isFile()) {
        const branding_settings::PictureCopy copy = copy_into_folder(path);
        // A failed copy returns before the field or the preview is touched, so both still show the
        // previous picture.
        if (!copy.ok) {
            user_interaction().critical(this, QStringLiteral("Error"), failure + copy.error);
            return;
        }
        shown = copy.path;
    }
    field->setText(shown);
    (this->*preview)(shown);
}

// Besides the usual picture types the filter lists *.ico, which the logo's filter does not. The
// ";;" separates the two choices in the dialog.
void BrandingTab::browse_software_icon()
{
    _browse_picture(software_icon_path_input, QStringLiteral("Select Software Icon"),
                    QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp *.svg *.ico);;All Files (*)"),
                    &branding_settings::copy_software_icon, QStringLiteral("Failed to set icon:\n"),
                    &BrandingTab::update_software_icon_preview);
}

// Empties the field and passes an empty path to the preview, which then shows "No icon". The
// stored setting stays as it was until the next save, and the picture file is not deleted here.
void BrandingTab::clear_software_icon()
{
    software_icon_path_input->clear();
    update_software_icon_preview(QString());
}

void BrandingTab::browse_logo()
{
    _browse_picture(logo_path_input, QStringLiteral("Select Logo Image"),
                    QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp *.svg);;All Files (*)"),
                    &branding_settings::copy_developer_logo, QStringLiteral("Failed to copy logo file:\n"),
                    &BrandingTab::update_logo_preview);
}

// Works like clear_software_icon: field and preview are reset at once, the stored path only by a
// save.
void BrandingTab::clear_logo()
{
    logo_path_input->clear();
    update_logo_preview(QString());
}

// Does not use _browse_picture, because a PNG may have to be converted to ICO first and that can
// fail in more ways than a copy. set_app_icon does the work, and its outcome decides which message
// is shown.
void BrandingTab::browse_app_icon()
{
    if (!page.ensure_can_modify())
        return;
    const QString path = user_interaction().ask_open_path(this, QStringLiteral("Select Application Icon (.ico or .png)"),
                                                          QString(),
                                                          QStringLiteral("Icon Files (*.ico);;PNG Files (*.png);;All Files (*)"));
    if (path.isEmpty())
        return;
    using Result = branding_settings::AppIconResult;
    // The std::function is empty unless someone assigns it, and calling an empty one throws
    // std::bad_function_call, so it is tested first and the real check is used instead.
    const Result result = branding_settings::set_app_icon(
        path, ico_writer_available ? ico_writer_available() : branding_settings::ico_writer_supported());
    // Each failure shows its own message and returns with the field unchanged; only Written leaves
    // by break. A new outcome without a case here would fall out of the switch and be announced as
    // a success.
    switch (result.outcome) {
    case Result::NoIcoWriter:
        user_interaction().warning(
            this, QStringLiteral("PNG to ICO Conversion"),
            QStringLiteral("Converting a PNG file to an ICO file needs Qt's ICO image plugin, which is not available.\n\n"
                           "Either:\n1. Install the ICO image plugin and try again, or\n2. Convert the PNG to ICO "
                           "with an online converter and select the resulting .ico file."));
        return;
    case Result::ConversionFailed:
        user_interaction().warning(this, QStringLiteral("Conversion Error"),
                                   QStringLiteral("Failed to convert PNG to ICO:\n") + result.error);
        return;
    case Result::CopyFailed:
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to copy icon file:\n") + result.error);
        return;
    case Result::Written:
        break;
    }
    // The field keeps the full path for the save, while the message names only the last part:
    // "C:/icons/app.ico" is shown as "app.ico".
    app_icon_path_input->setText(result.path);
    user_interaction().information(
        this, QStringLiteral("Icon Selected"),
        QStringLiteral("Application icon selected:\n%1\n\nThis icon will be used for published EXE files (file explorer, "
                       "taskbar, shortcuts).")
            .arg(QFileInfo(result.path).fileName()));
}

// There is no preview to reset, and the stored path changes only with the next save.
void BrandingTab::clear_app_icon() { app_icon_path_input->clear(); }

void BrandingTab::update_software_icon_preview(const QString& icon_path)
{
    draw_preview(software_icon_preview, icon_path, QSize(64, 64), QStringLiteral("No icon"), QStringLiteral("Invalid image"));
}

void BrandingTab::update_logo_preview(const QString& logo_path)
{
    draw_preview(logo_preview, logo_path, QSize(200, 150), QStringLiteral("No logo"), QStringLiteral("Invalid image file"));
}

// Writes the new size without waiting for the Save button, then has the main window reload its
// branding. A failure is only logged: the spin box keeps the new number, and the reload is
// skipped.
void BrandingTab::on_software_icon_size_changed(int value)
{
    // A read-only user changes nothing; the spin box just moves.
    if (page.parent_window && !page.parent_window->can_modify())
        return;
    try {
        // The setting is stored as text, so 32 becomes "32". A false result is turned into an
        // exception so that it shares the log line below with errors thrown by the database.
        if (!page.db->set_app_setting(QStringLiteral("software_icon_size"), QString::number(value)))
            throw std::runtime_error("the write did not take");
        if (page.parent_window)
            page.parent_window->load_software_branding();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error updating software icon size: ") + error_text(error));
    }
}

// Whichever layout control changed, all four are written together with the name colour, so the
// stored layout matches what the tab shows. Without a parent window there is no one to ask for
// permission, and the write goes ahead.
void BrandingTab::on_layout_changed()
{
    if (page.parent_window && !page.parent_window->can_modify())
        return;
    // Only the five layout fields are filled and the rest keep their defaults. The form is
    // therefore meant for layout_settings only; giving it to save_branding would pass on names and
    // paths that were never read from the controls.
    branding_settings::BrandingForm form;
    form.logo_alignment = logo_alignment_combo->currentText();
    form.name_alignment = name_alignment_combo->currentText();
    form.top_padding = top_padding_spin->value();
    form.logo_name_spacing = logo_name_spacing_spin->value();
    form.name_color = software_name_color_input->text();
    try {
        const SettingsWriteResult written = page.db->set_app_settings(branding_settings::layout_settings(form));
        // Failure arrives here as a result and not as an exception. Throwing sends it to the
        // common log line and skips the sidebar reload.
        if (!written.success)
            throw std::runtime_error(written.error.toStdString());
        if (page.parent_window)
            page.parent_window->load_software_branding();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error updating layout: ") + error_text(error));
    }
}

// The return value lets a caller act only on a real choice; a cancelled dialog and an error both
// give false and leave the field as it was.
bool BrandingTab::_pick_colour(QLineEdit* field, const QString& title, const QString& fallback)
{
    try {
        // The dialog opens on the field's colour only if that starts with '#'. An empty field,
        // whose colour is just a placeholder, opens on `fallback` instead.
        const QString current = field->text().trimmed();
        const QString chosen =
            user_interaction().ask_color(this, title, current.startsWith(QLatin1Char('#')) ? current : fallback);
        if (chosen.isEmpty())
            return false;
        // Going through QColor gives every choice the same #rrggbb form: "#FFF" becomes "#ffffff"
        // and "red" becomes "#ff0000". HexRgb drops any transparency, so "#80ff0000" also ends as
        // "#ff0000".
        _set_colour_field(field, QColor(chosen).name(QColor::HexRgb).toLower());
        return true;
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to pick color:\n") + error_text(error));
        return false;
    }
}

// The result is ignored because nothing follows from it here: the colour shows in the field and
// swatch and is stored by the next save.
void BrandingTab::pick_software_top_bar_color()
{
    _pick_colour(software_top_bar_color_input, QStringLiteral("Pick Top Bar Background Color"), QStringLiteral("#2c3e50"));
}

void BrandingTab::pick_software_top_bar_text_color()
{
    _pick_colour(software_top_bar_text_color_input, QStringLiteral("Pick Top Bar Text Color"), QStringLiteral("#ffffff"));
}

void BrandingTab::pick_software_name_color()
{
    // The name colour belongs to the layout values, so a choice is written at once. No signal of
    // this field is connected, which is why the write has to be called by hand; a cancelled dialog
    // skips it.
    if (_pick_colour(software_name_color_input, QStringLiteral("Pick Software Name Color"), QStringLiteral("#95a5a6")))
        on_layout_changed();
}

void BrandingTab::pick_developer_branding_color()
{
    _pick_colour(developer_branding_color_input, QStringLiteral("Pick Developer Branding Background Color"),
                 QStringLiteral("#34495e"));
}

void BrandingTab::pick_developer_logo_bg_color()
{
    _pick_colour(developer_logo_bg_color_input, QStringLiteral("Pick Developer Logo Background Color"),
                 QStringLiteral("#34495e"));
}
