/*
 * Asks for an invoice date and for how a converted estimate should be finished. The two finish
 * buttons record their choice and accept the dialog, while every other way out leaves the choice
 * at Cancel. The caller runs it modally, then reads the choice and the date text.
 */
#include "windows/sales_ledger/estimate_conversion_dialog.h"

#include "core/app_clock.h"
#include "widgets/entry_fields.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The third argument is a whole declaration with its leading space, or empty. With " font-size:
// 13px;" the rule ends "border-radius: 4px; font-size: 13px; }"; with an empty string it ends
// "border-radius: 4px; }".
QString finish_button_style(const QString& colour, const QString& hover_colour, const QString& font_size)
{
    return QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold; padding: 12px; "
                          "border: none; border-radius: 4px;%3 }"
                          "QPushButton:hover { background-color: %2; }")
        .arg(colour, hover_colour, font_size);
}

}  // namespace

EstimateConversionDialog::EstimateConversionDialog(const QString& estimate_number, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("estimate_conversion_dialog"));
    setWindowTitle(QStringLiteral("Convert Estimate to Invoice"));
    setModal(true);
    setFixedSize(400, 260);

    auto* layout = new QVBoxLayout(this);
    question_label = new QLabel(QStringLiteral("Convert estimate ") + estimate_number +
                                QStringLiteral(" to invoice?\n\nSelect an option:"));
    // Plain text keeps an estimate number containing markup characters from being rendered as rich
    // text.
    question_label->setTextFormat(Qt::PlainText);
    question_label->setWordWrap(true);
    layout->addWidget(question_label);

    auto* form = new QFormLayout;
    invoice_date_input = create_date_input(app_clock::now().date());
    form->addRow(QStringLiteral("Invoice date:"), invoice_date_input);
    layout->addLayout(form);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    const auto add = [&](const QString& text, const QString& style) {
        auto* button = new QPushButton(text);
        button->setStyleSheet(style);
        // Push buttons in a QDialog are auto-default, so Enter in the date field would otherwise
        // click one and could finish the conversion by accident.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    const QString larger = QStringLiteral(" font-size: 13px;");
    email_button = add(QStringLiteral("📧 Email Invoice to Customer"),
                       finish_button_style(QStringLiteral("#3498db"), QStringLiteral("#2980b9"), larger));
    mark_sent_button = add(QStringLiteral("✅ Mark as Sent"),
                           finish_button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954"), larger));
    cancel_button =
        add(QStringLiteral("Cancel"), finish_button_style(QStringLiteral("#95a5a6"), QStringLiteral("#7f8c8d"), QString()));
    layout->addLayout(buttons);

    connect(email_button, &QPushButton::clicked, this, [this] {
        // The choice is set before accept(), so it is already in place when exec() returns to the
        // caller.
        finish_ = Finish::Email;
        accept();
    });
    connect(mark_sent_button, &QPushButton::clicked, this, [this] {
        finish_ = Finish::MarkAsSent;
        accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the raw text without checking it, so the code that receives it has to deal with an
// invalid date.
QString EstimateConversionDialog::invoice_date() const { return invoice_date_input->text(); }
