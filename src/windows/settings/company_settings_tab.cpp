/*
 * Edits the company's details and logo, with a live preview of the logo at its invoice size. Most
 * fields reach the database through save_settings, but a browsed image and a changed header logo
 * size are stored at once. The logo field steers the preview: it holds a path, a web address, or a
 * marker meaning that the image's bytes are in the database, and on_logo_path_changed chooses the
 * loader accordingly. Changes of the invoice size or the aspect switch run the same route again to
 * redraw. Where code sets the marker itself, it blocks the field's signal and draws from bytes
 * already at hand.
 */
#include "windows/settings/company_settings_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/settings/company_profile.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/main_window.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// WrapAllRows puts each label on its own line above its field, which leaves the fields the full
// width.
QFormLayout* form_with_labels_above(QWidget* parent)
{
    auto* form = new QFormLayout(parent);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    return form;
}

QSpinBox* spin_box(QWidget* parent, int minimum, int maximum, int value)
{
    auto* spin = new QSpinBox(parent);
    // The range must come before the value. A new QSpinBox runs from 0 to 99, so setting 120 first
    // would leave 99 in the box.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// The spin boxes' change handlers store nothing for a value the form itself loads.
class FlagScope {
public:
    // Raises the flag and remembers what it was, so that an inner scope ending does not lower a
    // flag which an outer one still needs. The bool must outlive the scope.
    explicit FlagScope(bool& flag) : flag_(flag), previous_(std::exchange(flag, true)) {}
    ~FlagScope() { flag_ = previous_; }

private:
    bool& flag_;
    bool previous_;
};

}  // namespace

// Builds both groups before connecting anything, so the starting values given to the boxes run no
// handlers.
CompanySettingsTab::CompanySettingsTab(BasePage& page) : page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_build_company_group());
    layout->addWidget(_build_logo_group());
    save_settings_btn = new QPushButton(QStringLiteral("💾 Save Settings"), this);
    layout->addWidget(save_settings_btn);
    layout->addStretch(1);
    // Gives the preview its first size, 150 by 70 from the starting 120 by 40 plus 30 each way.
    // The logo field is still empty, so no image is loaded.
    update_logo_preview_size();

    connect(logo_path_input, &QLineEdit::textChanged, this, &CompanySettingsTab::on_logo_path_changed);
    // Width, height and the aspect switch share one slot, as a change of any of them means scaling
    // the logo again.
    connect(invoice_logo_width_spin, qOverload<int>(&QSpinBox::valueChanged), this,
            &CompanySettingsTab::update_logo_preview_size);
    connect(invoice_logo_height_spin, qOverload<int>(&QSpinBox::valueChanged), this,
            &CompanySettingsTab::update_logo_preview_size);
    connect(maintain_aspect_checkbox, &QCheckBox::toggled, this, &CompanySettingsTab::update_logo_preview_size);
    connect(header_logo_size_spin, qOverload<int>(&QSpinBox::valueChanged), this,
            &CompanySettingsTab::on_header_logo_size_changed);
    connect(browse_logo_btn, &QPushButton::clicked, this, &CompanySettingsTab::browse_logo_file);
    connect(clear_logo_btn, &QPushButton::clicked, this, &CompanySettingsTab::clear_logo);
    connect(save_settings_btn, &QPushButton::clicked, this, &CompanySettingsTab::save_settings);
}

QGroupBox* CompanySettingsTab::_build_company_group()
{
    auto* info_group = new QGroupBox(QStringLiteral("Company Information"), this);
    QFormLayout* info_form = form_with_labels_above(info_group);
    business_name_input = new QLineEdit(info_group);
    business_name_input->setPlaceholderText(QStringLiteral("Enter business name"));
    info_form->addRow(QStringLiteral("Business Name:"), business_name_input);
    year_end_input = new QLineEdit(info_group);
    year_end_input->setPlaceholderText(QStringLiteral("dd/mm/yyyy (e.g., 31/12/2024)"));
    info_form->addRow(QStringLiteral("Year End Date:"), year_end_input);
    default_currency_label = new QLabel(QStringLiteral("GBP"), info_group);
    // Plain text, because the currency shown later comes from the database and must not be read as
    // markup.
    default_currency_label->setTextFormat(Qt::PlainText);
    default_currency_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    info_form->addRow(QStringLiteral("Default Currency:"), default_currency_label);
    company_address_input = new QPlainTextEdit(info_group);
    company_address_input->setMinimumHeight(120);
    company_address_input->setPlaceholderText(QStringLiteral("Enter company address"));
    info_form->addRow(QStringLiteral("Address:"), company_address_input);
    company_email_input = new QLineEdit(info_group);
    company_email_input->setPlaceholderText(QStringLiteral("Enter company email"));
    info_form->addRow(QStringLiteral("Email:"), company_email_input);
    company_website_input = new QLineEdit(info_group);
    company_website_input->setPlaceholderText(QStringLiteral("Enter company website"));
    info_form->addRow(QStringLiteral("Website:"), company_website_input);
    return info_group;
}

QGroupBox* CompanySettingsTab::_build_logo_group()
{
    auto* logo_group = new QGroupBox(QStringLiteral("Company Logo"), this);
    auto* logo_layout = new QVBoxLayout(logo_group);
    auto* path_row = new QHBoxLayout;
    logo_path_input = new QLineEdit(logo_group);
    logo_path_input->setPlaceholderText(QStringLiteral("Logo path or URL"));
    browse_logo_btn = new QPushButton(QStringLiteral("Browse..."), logo_group);
    clear_logo_btn = new QPushButton(QStringLiteral("Clear"), logo_group);
    path_row->addWidget(logo_path_input, 1);
    path_row->addWidget(browse_logo_btn);
    path_row->addWidget(clear_logo_btn);
    logo_layout->addLayout(path_row);
    logo_preview = new QLabel(QStringLiteral("No logo"), logo_group);
    // The label also shows paths and error texts, which must appear literally.
    logo_preview->setTextFormat(Qt::PlainText);
    logo_preview->setAlignment(Qt::AlignCenter);
    logo_preview->setStyleSheet(QStringLiteral("border: 1px solid #bdc3c7; background-color: white;"));
    logo_layout->addWidget(logo_preview);
    show_logo_in_header_checkbox = new QCheckBox(QStringLiteral("Show logo in header"), logo_group);
    show_logo_in_header_checkbox->setChecked(true);
    logo_layout->addWidget(show_logo_in_header_checkbox);
    maintain_aspect_checkbox = new QCheckBox(QStringLiteral("Maintain aspect ratio"), logo_group);
    maintain_aspect_checkbox->setChecked(true);
    logo_layout->addWidget(maintain_aspect_checkbox);
    auto* sizes = new QFormLayout;
    header_logo_size_spin = spin_box(logo_group, 16, 128, 32);
    sizes->addRow(QStringLiteral("Header Logo Size (px):"), header_logo_size_spin);
    invoice_logo_width_spin = spin_box(logo_group, 50, 500, 120);
    sizes->addRow(QStringLiteral("Invoice Logo Width (px):"), invoice_logo_width_spin);
    invoice_logo_height_spin = spin_box(logo_group, 20, 200, 40);
    sizes->addRow(QStringLiteral("Invoice Logo Height (px):"), invoice_logo_height_spin);
    logo_layout->addLayout(sizes);
    return logo_group;
}

// Fills the form from the stored company record. Without a record the form keeps what it shows; an
// error part way through is printed and leaves the later fields unfilled.
void CompanySettingsTab::load_company_settings()
{
    if (!business_name_input)
        return;
    // While this is set, on_header_logo_size_changed skips its test of the user's rights, so
    // loading works the same for a read-only user. It is lowered on every way out, including the
    // early return and an exception.
    const FlagScope loading(loading_company_form_);
    try {
        const std::optional<Record> row = page.db->get_company_settings();
        if (!row)
            return;
        auto text = [&row](const char* column) { return row->value(QLatin1String(column)).toString(); };
        business_name_input->setText(text("business_name"));
        company_address_input->setPlainText(text("company_address"));
        company_email_input->setText(text("company_email"));
        company_website_input->setText(text("company_website"));
        year_end_input->setText(company_profile::year_end_display_text(row->value(QStringLiteral("year_end"))));
        const QString currency = text("default_currency");
        // A record without a currency shows GBP, the same text the label starts with.
        default_currency_label->setText(currency.isEmpty() ? QStringLiteral("GBP") : currency);

        const QByteArray bytes = row->value(QStringLiteral("logo_data")).toByteArray();
        const QString path = text("logo_path");
        {
            // Without the block, the new text would run on_logo_path_changed, and the marker would
            // make it fetch from the database the bytes already read here.
            const QSignalBlocker quiet(logo_path_input);
            // Stored bytes win over a stored path; the path is shown only when there are no bytes.
            logo_path_input->setText(!bytes.isEmpty() ? company_profile::stored_logo_marker : path);
        }
        if (!bytes.isEmpty())
            load_logo_preview_from_data(bytes);
        else
            load_logo_preview(path);

        const QVariant show_logo = row->value(QStringLiteral("show_logo_in_header"));
        // A missing or null value counts as on; only a stored false clears the box.
        show_logo_in_header_checkbox->setChecked(show_logo.isNull() || !show_logo.isValid() || show_logo.toBool());
        // The fallback is for a missing or null value alone. A stored 0 is passed on as 0, and the
        // spin box then raises it to its minimum, 16 for the header size.
        auto number = [&row](const char* column, int fallback) {
            const QVariant value = row->value(QLatin1String(column));
            return (value.isNull() || !value.isValid()) ? fallback : value.toInt();
        };
        // A value that differs runs the box's change handler, as the user's change would.
        header_logo_size_spin->setValue(number("header_logo_size", 32));
        // Height and width come after the logo field is set, so a size that differs makes
        // update_logo_preview_size redraw the logo just loaded.
        invoice_logo_height_spin->setValue(number("invoice_logo_height", 40));
        invoice_logo_width_spin->setValue(number("invoice_logo_width", 120));
        maintain_aspect_checkbox->setChecked(true);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading company settings: ") + error_text(error));
    }
}

// Stores the chosen image in the database straight away, without waiting for "Save Settings", then
// shows the bytes that were stored.
void CompanySettingsTab::browse_logo_file()
{
    if (!page.ensure_can_modify())
        return;
    const QString path = user_interaction().ask_open_path(
        this, QStringLiteral("Select Logo Image"), QString(),
        QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp *.svg);;All Files (*)"));
    if (path.isEmpty())
        return;
    const company_profile::LogoStoreResult stored = company_profile::store_logo_file(*page.db, path);
    // On failure the field and the preview still show the earlier logo, since neither has been
    // touched yet.
    if (!stored.success) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to store logo:\n") + stored.error);
        return;
    }
    {
        // The preview is drawn from stored.bytes below; letting the signal through would read the
        // same image back from the database first.
        const QSignalBlocker quiet(logo_path_input);
        logo_path_input->setText(company_profile::stored_logo_marker);
    }
    load_logo_preview_from_data(stored.bytes);
    user_interaction().information(
        this, QStringLiteral("Logo Saved"),
        QStringLiteral("Logo has been stored in the database.\n\nYou can replace it anytime by selecting a new image."));
}

// Empties the form alone; the database is not touched here, and the empty field reaches it with
// the next save.
void CompanySettingsTab::clear_logo()
{
    logo_path_input->clear();
    // Clearing a filled field already resets the preview through textChanged. An already empty
    // field sends no signal, so the label is also reset directly.
    logo_preview->setPixmap(QPixmap());
    logo_preview->setText(QStringLiteral("No logo"));
}

// Chooses the preview's source from the field's text: nothing, the marker for bytes in the
// database, or a path or address. It runs at every edit, so a path typed by hand reads "File not
// found" until it is complete.
void CompanySettingsTab::on_logo_path_changed(const QString& text)
{
    if (text.isEmpty()) {
        load_logo_preview(QString());
        return;
    }
    if (text == company_profile::stored_logo_marker) {
        try {
            // The bytes are read anew each time, and a failed read is shown in the preview itself,
            // where no message box interrupts the user.
            load_logo_preview_from_data(company_profile::stored_logo_bytes(*page.db));
        } catch (const std::exception& error) {
            logo_preview->setPixmap(QPixmap());
            logo_preview->setText(QStringLiteral("Error loading logo:\n") + error_text(error));
        }
        return;
    }
    load_logo_preview(text);
}

// Besides resizing the frame it goes back to the logo's source, because the picture on the label
// is already scaled and scaling it again would lose detail.
void CompanySettingsTab::update_logo_preview_size()
{
    if (!logo_preview || !invoice_logo_width_spin || !invoice_logo_height_spin)
        return;
    // The extra 30 pixels each way leave a margin of 15 on every side of a logo that fills its
    // size.
    logo_preview->setFixedSize(invoice_logo_width_spin->value() + 30, invoice_logo_height_spin->value() + 30);
    if (logo_path_input && !logo_path_input->text().isEmpty())
        on_logo_path_changed(logo_path_input->text());
}

// Scales the image to the invoice size and puts it on the label. Callers must pass an image that
// is not null.
void CompanySettingsTab::_draw_logo(const QImage& image)
{
    const int width = invoice_logo_width_spin->value();
    const int height = invoice_logo_height_spin->value();
    logo_preview->setFixedSize(width + 30, height + 30);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Scaled in device pixels to stay sharp on dense screens: at a ratio of 2, a 120 by 40 logo is
    // fitted into 240 by 80. With the aspect kept, a 400 by 100 image becomes 240 by 60 there,
    // shown as 120 by 30.
    QImage scaled = image.scaled(qRound(width * ratio), qRound(height * ratio),
                                 maintain_aspect_checkbox->isChecked() ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    // Tells Qt that the extra pixels are density and not size; without it the logo would be drawn
    // at twice its width and height on that screen.
    scaled.setDevicePixelRatio(ratio);
    logo_preview->setPixmap(QPixmap::fromImage(scaled));
}

// Shows the logo a path names, or a short text saying why there is none. The old picture is
// dropped first, so no early return can leave it standing.
void CompanySettingsTab::load_logo_preview(const QString& path)
{
    logo_preview->setPixmap(QPixmap());
    logo_preview->setFixedSize(invoice_logo_width_spin->value() + 30, invoice_logo_height_spin->value() + 30);
    if (path.isEmpty()) {
        logo_preview->setText(QStringLiteral("No logo"));
        return;
    }
    // Tested before the file check, which an address would fail. The address is only shown as
    // text; nothing is downloaded for the preview.
    if (company_profile::is_web_address(path)) {
        logo_preview->setText(QStringLiteral("Logo URL:\n") + path);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        logo_preview->setText(QStringLiteral("File not found"));
        return;
    }
    const QImage image(path);
    // A file can exist and still not be an image that Qt can read; QImage is then null.
    if (image.isNull()) {
        logo_preview->setText(QStringLiteral("Invalid image file"));
        return;
    }
    _draw_logo(image);
}

// The counterpart of load_logo_preview for an image held in memory; QImage finds the format from
// the bytes themselves.
void CompanySettingsTab::load_logo_preview_from_data(const QByteArray& bytes)
{
    logo_preview->setPixmap(QPixmap());
    logo_preview->setFixedSize(invoice_logo_width_spin->value() + 30, invoice_logo_height_spin->value() + 30);
    if (bytes.isEmpty()) {
        logo_preview->setText(QStringLiteral("No logo"));
        return;
    }
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        logo_preview->setText(QStringLiteral("Invalid image data"));
        return;
    }
    _draw_logo(image);
}

// Stores the new size at once, apart from "Save Settings", and has the main window load its logo
// again so that the change shows.
void CompanySettingsTab::on_header_logo_size_changed(int value)
{
    // The size the form loads is the program's own write; a read-only user's change is not kept.
    if (!loading_company_form_ && page.parent_window && !page.parent_window->can_modify())
        return;
    try {
        page.db->set_app_setting(QStringLiteral("header_logo_size"), QString::number(value));
        // Without a main window the size is still stored, but there is no header to refresh.
        if (!page.parent_window)
            return;
        const std::optional<Record> row = page.db->get_company_settings();
        // The path comes from the stored record and not from the field, so an unsaved edit of the
        // logo does not reach the header.
        const QString path = row ? row->value(QStringLiteral("logo_path")).toString() : QString();
        if (!path.isEmpty())
            page.parent_window->load_company_logo(path);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error updating header logo size: ") + error_text(error));
    }
}

// Collects the whole form and leaves the storing, and the message about it, to company_profile.
void CompanySettingsTab::save_settings()
{
    if (!page.ensure_can_modify())
        return;
    company_profile::CompanyForm form;
    form.business_name = business_name_input->text();
    form.year_end = year_end_input->text();
    form.default_currency = default_currency_label->text();
    // May be the marker rather than a path, so save_company_settings receives the field's text as
    // it stands.
    form.logo_field = logo_path_input->text();
    form.company_address = company_address_input->toPlainText();
    form.company_email = company_email_input->text();
    form.company_website = company_website_input->text();
    form.show_logo_in_header = show_logo_in_header_checkbox->isChecked();
    form.header_logo_size = header_logo_size_spin->value();
    form.invoice_logo_height = invoice_logo_height_spin->value();
    form.invoice_logo_width = invoice_logo_width_spin->value();
    form.maintain_logo_aspect = maintain_aspect_checkbox->isChecked();

    company_profile::SaveResult result;
    try {
        result = company_profile::save_company_settings(*page.db, form);
    } catch (const std::exception&) {
        // An exception leaves `result` without its own message, so a general one is put in; the
        // user is told something on every path from here.
        result.message = {UserInteraction::MessageKind::Warning, QStringLiteral("Error"),
                          QStringLiteral("Failed to save settings")};
    }
    show_user_message(this, result.message);
    // Sent after the message has been shown, and only for a save that took place, so listeners do
    // not refresh from a failed one.
    if (result.saved)
        emit company_saved();
}
