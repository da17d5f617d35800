/*
 * Builds a modal dialog that shows a prepared analysis text and, where the caller offers them, up
 * to two repair buttons beside OK. A repair button stores its choice and closes the dialog; the
 * caller reads chosen_repair() afterwards. OK accepts the dialog as well, so the dialog result
 * alone cannot tell a repair from a plain close, and the choice then stays None.
 */
#include "windows/reports/balance_sheet_analysis_dialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

BalanceSheetAnalysisDialog::BalanceSheetAnalysisDialog(const QString& heading, const QString& text,
                                                       bool offer_missing_entries, bool offer_orphan_interbank,
                                                       QWidget* parent)
    : QDialog(parent)
{
    const QString title = QStringLiteral("Balance Sheet Difference Analysis - Exact Breakdown");
    setWindowTitle(title);
    setModal(true);
    setMinimumSize(900, 700);
    auto* layout = new QVBoxLayout(this);
    auto* title_label = new QLabel(title);
    title_label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 10px;"));
    layout->addWidget(title_label);
    auto* heading_label = new QLabel(heading);
    // A label otherwise guesses the format, and a heading that looked like markup would be
    // rendered as such.
    heading_label->setTextFormat(Qt::PlainText);
    heading_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #721c24; padding: 5px;"));
    layout->addWidget(heading_label);

    text_box = new QTextEdit;
    text_box->setReadOnly(true);
    // Wrapping would break the text's columns; long lines scroll sideways instead.
    text_box->setLineWrapMode(QTextEdit::NoWrap);
    // The columns need a fixed pitch; where no Courier is installed the hint picks another.
    QFont font(QStringLiteral("Courier"), 9);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    text_box->setFont(font);
    text_box->setPlainText(text);
    // The stretch of 1 gives the spare height to the text when the dialog grows.
    layout->addWidget(text_box, 1);

    auto* buttons = new QDialogButtonBox;
    ok_button = buttons->addButton(QDialogButtonBox::Ok);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
    // The outer lambda may capture by reference because it runs only inside the constructor; the
    // click handler runs later and so copies the repair.
    const auto add_repair = [&](const QString& label, const QString& tooltip, Repair repair) {
        QPushButton* push = buttons->addButton(label, QDialogButtonBox::ActionRole);
        push->setToolTip(tooltip);
        connect(push, &QPushButton::clicked, this, [this, repair] {
            // Set before accept(), so the choice is in place when the caller regains control.
            chosen_ = repair;
            accept();
        });
        return push;
    };
    // When a repair is not offered its pointer stays null, so test it before use.
    if (offer_missing_entries)
        fix_missing_button = add_repair(QStringLiteral("Fix Missing Journal Entries"),
                                        QStringLiteral("Create missing journal entries for receipts/payments"),
                                        Repair::FixMissingEntries);
    if (offer_orphan_interbank)
        fix_orphan_button = add_repair(QStringLiteral("Fix Orphan Interbank Journals"),
                                       QStringLiteral("Delete TRF journals whose bank transaction(s) were deleted "
                                                      "(often fixes Report Difference)"),
                                       Repair::FixOrphanInterbank);
    layout->addWidget(buttons);
    // Enter therefore closes the dialog without picking a repair.
    ok_button->setDefault(true);
}
