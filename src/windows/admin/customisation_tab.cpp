/*
 * Builds one form for each document type and carries its values to and from a flat map of text
 * settings. The constructor has create_document_customization_ui make each form, which also
 * records the form's controls in doc_custom_widgets under the type. Loading and saving both walk
 * that record and form each key from the type, an underscore and a suffix, so the two must spell
 * the suffixes alike. The constructor does not load: until load_document_customizations runs, the
 * forms show empty fields and ticked boxes.
 */
#include "windows/admin/customisation_tab.h"

#include "windows/admin/admin_tab_parts.h"
#include "windows/base_page.h"
#include "core/console.h"
#include "documents/user_interaction.h"
#include "services/admin/document_customisation.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The new box is owned by parent and placed at the end of into. Only the form inside it is
// returned, since callers just add rows to it.
QFormLayout* group_form(const QString& title, QWidget* parent, QVBoxLayout* into)
{
    auto* group = new QGroupBox(title, parent);
    auto* form = new QFormLayout(group);
    // Each label goes above its field, which leaves the field the full width of the box.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    into->addWidget(group);
    return form;
}

// Text beyond the maximum height scrolls inside the box. The placeholder shows only while the box
// is empty and is not part of toPlainText(), so an untouched box is saved as empty text, not as
// the hint.
QPlainTextEdit* text_box(const QString& placeholder, int max_height, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setPlaceholderText(placeholder);
    box->setMaximumHeight(max_height);
    return box;
}

// As with the text boxes, the example colour is only a hint: an empty field reads back as an empty
// string, not as "#3498db".
QLineEdit* colour_field(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setMinimumHeight(30);
    field->setMinimumWidth(120);
    return field;
}

// The tick is just the state before loading; a load sets it again from the stored value.
QCheckBox* ticked(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setChecked(true);
    return box;
}

}  // namespace

CustomisationTab::CustomisationTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    QVBoxLayout* layout = admin_tab_column(tab, QStringLiteral("Document Customization"), 20,
                                      QStringLiteral("Customize the appearance and content of Sales Estimates, "
                                                     "Invoices, Credit Notes, and Purchase Orders."));
    auto* inner = new QTabWidget(tab);
    // Scroll buttons and shortened titles let the row of document types fit a narrow window
    // instead of forcing the window wider.
    inner->setUsesScrollButtons(true);
    inner->setElideMode(Qt::ElideRight);
    // In each pair, first is the type used in the settings keys and second is the title shown on
    // the tab. addTab takes ownership of the form, which is created without a parent.
    for (const auto& type : document_customisation::document_types())
        inner->addTab(create_document_customization_ui(type.first), type.second);
    // The save button sits below the inner tabs, not inside one, because a single click saves all
    // document types. The stretch of 1 gives the spare height to the forms.
    layout->addWidget(inner, 1);
    auto* save_button = new QPushButton(QStringLiteral("💾 Save All Customizations"), tab);
    save_button->setObjectName(QStringLiteral("save_customizations_button"));
    save_button->setStyleSheet(QStringLiteral("background-color: #27ae60; color: white; font-weight: bold;"));
    layout->addWidget(save_button);
    connect(save_button, &QPushButton::clicked, this, &CustomisationTab::save_document_customizations);
}

// The caller must take ownership of the returned scroll area. A second call for the same type
// would replace that type's entry in doc_custom_widgets, and loading and saving would then use
// only the newer form.
QWidget* CustomisationTab::create_document_customization_ui(const QString& doc_type)
{
    auto* scroll = new QScrollArea;
    // Makes the form follow the width of the scroll area; otherwise it would keep its own size.
    scroll->setWidgetResizable(true);
    auto* form_widget = new QWidget(scroll);
    QVBoxLayout* layout = admin_tab_column(form_widget);

    DocumentCustomizationWidgets widgets;
    widgets.header_text = text_box(QStringLiteral("Custom header text (HTML supported)"), 80, form_widget);
    group_form(QStringLiteral("Header Text"), form_widget, layout)->addRow(QStringLiteral("Header:"), widgets.header_text);
    widgets.footer_text =
        text_box(QStringLiteral("Custom footer text (HTML supported, e.g., Terms & Conditions)"), 80, form_widget);
    group_form(QStringLiteral("Footer Text"), form_widget, layout)->addRow(QStringLiteral("Footer:"), widgets.footer_text);
    widgets.terms_text =
        text_box(QStringLiteral("Default terms and conditions to display on documents"), 120, form_widget);
    // "&&": a group box title reads a single "&" as a shortcut mark.
    group_form(QStringLiteral("Terms && Conditions"), form_widget, layout)->addRow(QStringLiteral("Terms:"), widgets.terms_text);
    QFormLayout* colours = group_form(QStringLiteral("Color Scheme"), form_widget, layout);
    widgets.header_color = colour_field(QStringLiteral("#3498db (e.g., #3498db for blue)"), form_widget);
    colours->addRow(QStringLiteral("Header Color:"), widgets.header_color);
    widgets.title_color = colour_field(QStringLiteral("#2c3e50 (e.g., #2c3e50 for dark grey)"), form_widget);
    colours->addRow(QStringLiteral("Title Color:"), widgets.title_color);
    QFormLayout* options = group_form(QStringLiteral("Display Options"), form_widget, layout);
    widgets.show_logo = ticked(QStringLiteral("Show Company Logo"), form_widget);
    widgets.show_payment_terms = ticked(QStringLiteral("Show Payment Terms"), form_widget);
    widgets.show_company_reg = ticked(QStringLiteral("Show Company Registration Number"), form_widget);
    options->addRow(widgets.show_logo);
    options->addRow(widgets.show_payment_terms);
    options->addRow(widgets.show_company_reg);
    layout->addStretch(1);

    // The map stores a copy of the pointers only. The controls belong to the form's widget tree,
    // so the entries are valid just as long as the form exists.
    doc_custom_widgets.insert(doc_type, widgets);
    // Done once the layout is filled, as QScrollArea expects the widget's layout to be in place
    // first. The scroll area now owns the form.
    scroll->setWidget(form_widget);
    return scroll;
}

void CustomisationTab::load_document_customizations()
{
    if (doc_custom_widgets.isEmpty())
        return;
    try {
        // The whole map is read before the first control is written, so a read that throws cannot
        // leave the forms half updated.
        const QMap<QString, QString> values = document_customisation::load(*page.db);
        for (auto it = doc_custom_widgets.constBegin(); it != doc_custom_widgets.constEnd(); ++it) {
            // Joins the key for the current form: the suffix "show_logo" under a type T reads
            // "T_show_logo". A key that is not in the map gives an empty string, which clears a
            // text field and unticks a box.
            auto value = [&](const char* suffix) {
                return values.value(it.key() + QLatin1Char('_') + QLatin1String(suffix));
            };
            const DocumentCustomizationWidgets& widgets = it.value();
            widgets.header_text->setPlainText(value("header_text"));
            widgets.footer_text->setPlainText(value("footer_text"));
            widgets.terms_text->setPlainText(value("terms_text"));
            widgets.header_color->setText(value("header_color"));
            widgets.title_color->setText(value("title_color"));
            // Only the exact text "1" ticks the box; "0", an empty value or any other word unticks
            // it. The flag helper in the save writes this same form.
            widgets.show_logo->setChecked(value("show_logo") == QLatin1String("1"));
            widgets.show_payment_terms->setChecked(value("show_payment_terms") == QLatin1String("1"));
            widgets.show_company_reg->setChecked(value("show_company_reg") == QLatin1String("1"));
        }
    } catch (const std::exception&) {
        // The forms keep what they show.
    }
}

void CustomisationTab::save_document_customizations()
{
    if (doc_custom_widgets.isEmpty())
        return;
    if (!page.ensure_can_modify())
        return;
    // All the forms go into one map and one save call, so edits on inner tabs that are not on show
    // are saved too. Each type adds eight entries.
    QMap<QString, QString> values;
    auto flag = [](const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    for (auto it = doc_custom_widgets.constBegin(); it != doc_custom_widgets.constEnd(); ++it) {
        const QString prefix = it.key() + QLatin1Char('_');
        const DocumentCustomizationWidgets& widgets = it.value();
        values.insert(prefix + QStringLiteral("header_text"), widgets.header_text->toPlainText());
        values.insert(prefix + QStringLiteral("footer_text"), widgets.footer_text->toPlainText());
        values.insert(prefix + QStringLiteral("terms_text"), widgets.terms_text->toPlainText());
        values.insert(prefix + QStringLiteral("header_color"), widgets.header_color->text());
        values.insert(prefix + QStringLiteral("title_color"), widgets.title_color->text());
        values.insert(prefix + QStringLiteral("show_logo"), flag(widgets.show_logo));
        values.insert(prefix + QStringLiteral("show_payment_terms"), flag(widgets.show_payment_terms));
        values.insert(prefix + QStringLiteral("show_company_reg"), flag(widgets.show_company_reg));
    }
    // Failure is read from the result. The error goes to the console and to a box, and the forms
    // keep what was typed, so the user can save again.
    const SettingsWriteResult saved = document_customisation::save(*page.db, values);
    if (!saved.success) {
        console::print(QStringLiteral("Error saving document customizations: ") + saved.error);
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save customizations:\n") + saved.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"),
                                   QStringLiteral("Document customizations saved successfully!"));
}
