/*
 * Edits the number format and starting number of each document type as plain text settings. The
 * constructor makes a pair of fields for each group and stores them in the tab's members;
 * _numbering_fields then ties each member to its settings key, and both loading and saving go
 * through that one table. A successful save ends with a load, so the fields show the stored values
 * again.
 */
#include "windows/admin/numbering_tab.h"

#include "windows/admin/admin_tab_parts.h"
#include "windows/base_page.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/admin/numbering_settings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct NumberingGroup {
    const char* title;
    const char* prefix;  // of the keys and of the format placeholder
    // Fills both markers of the format hint: "INV" gives "e.g., INV-{YYYY}-{NNNN} or INV-{NNNN}".
    // It is shown as a hint and not saved.
    const char* example;
};

// The order must match the two field arrays in the constructor: the third row, for credit notes,
// is paired with credit_note_format_input and credit_note_start_input.
const NumberingGroup kGroups[] = {
    {"Sales Invoice Numbering", "invoice", "INV"},
    {"Estimate Numbering", "estimate", "EST"},
    {"Credit Note Numbering", "credit_note", "CN"},
    {"Debit Note Numbering", "debit_note", "DN"},
};

}  // namespace

NumberingTab::NumberingTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    QVBoxLayout* layout = admin_tab_column(
        tab, QStringLiteral("Document Numbering Settings"), 18,
        QStringLiteral("Configure auto-numbering format and starting number for each document type.\nUse "
                       "placeholders: {YYYY} for year, {MM} for month, {DD} for day, {NNNN} for sequential number."));

    // These are the addresses of the members, not their values, so the loop can store each new
    // field in the right member.
    QLineEdit** format_fields[] = {&invoice_format_input, &estimate_format_input, &credit_note_format_input,
                                   &debit_note_format_input};
    QLineEdit** start_fields[] = {&invoice_start_input, &estimate_start_input, &credit_note_start_input,
                                  &debit_note_start_input};
    // The count is fixed at 4 for all three arrays, so a further group needs a new row, a new
    // entry in both field arrays, a higher limit here and its two keys in _numbering_fields.
    for (int i = 0; i < 4; ++i) {
        const NumberingGroup& group = kGroups[i];
        auto* box = new QGroupBox(QString::fromLatin1(group.title), tab);
        auto* form = new QFormLayout(box);
        *format_fields[i] = new QLineEdit(box);
        (*format_fields[i])->setPlaceholderText(QStringLiteral("e.g., %1-{YYYY}-{NNNN} or %1-{NNNN}").arg(QLatin1String(group.example)));
        form->addRow(QStringLiteral("Format:"), *format_fields[i]);
        *start_fields[i] = new QLineEdit(box);
        (*start_fields[i])->setPlaceholderText(QStringLiteral("Starting number (e.g., 1 or 0001)"));
        form->addRow(QStringLiteral("Starting Number:"), *start_fields[i]);
        layout->addWidget(box);
    }
    auto* save_button = new QPushButton(QStringLiteral("💾 Save Numbering Settings"), tab);
    save_button->setObjectName(QStringLiteral("save_numbering_button"));
    save_button->setStyleSheet(QStringLiteral("background-color: #27ae60; color: white; font-weight: bold;"));
    layout->addWidget(save_button);
    layout->addStretch(1);
    connect(save_button, &QPushButton::clicked, this, &NumberingTab::save_numbering_settings);
}

// Call this only after the constructor has made the fields, because the map holds their current
// pointers and the callers use them without a null test. A key added here is loaded and saved with
// no other change.
QMap<QString, QLineEdit*> NumberingTab::_numbering_fields() const
{
    return {{QStringLiteral("invoice_number_format"), invoice_format_input},
            {QStringLiteral("invoice_number_start"), invoice_start_input},
            {QStringLiteral("estimate_number_format"), estimate_format_input},
            {QStringLiteral("estimate_number_start"), estimate_start_input},
            {QStringLiteral("credit_note_number_format"), credit_note_format_input},
            {QStringLiteral("credit_note_number_start"), credit_note_start_input},
            {QStringLiteral("debit_note_number_format"), debit_note_format_input},
            {QStringLiteral("debit_note_number_start"), debit_note_start_input}};
}

void NumberingTab::load_numbering_settings()
{
    // The constructor makes all eight fields together, so testing one of them stands for the rest.
    if (!invoice_format_input)
        return;
    try {
        // Read in full before a field is changed, so an error leaves them all as they were. A key
        // without a value empties its field.
        const QMap<QString, QString> values = numbering_settings::load(*page.db);
        const QMap<QString, QLineEdit*> fields = _numbering_fields();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            it.value()->setText(values.value(it.key()));
    } catch (const std::exception&) {
        // The fields keep what they show.
    }
}

void NumberingTab::save_numbering_settings()
{
    if (!page.ensure_can_modify())
        return;
    QMap<QString, QString> values;
    const QMap<QString, QLineEdit*> fields = _numbering_fields();
    // The text is taken exactly as typed, so a starting number of "0001" is handed over with its
    // zeros.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        values.insert(it.key(), it.value()->text());
    const SettingsWriteResult saved = numbering_settings::save(*page.db, values);
    if (!saved.success) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save numbering settings:\n") + saved.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Numbering settings saved successfully!"));
    // Reads the settings back so that the fields show what is stored. After a failed save this is
    // skipped, which keeps the user's typing for another try.
    load_numbering_settings();
}
