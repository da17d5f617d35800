#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

namespace testing_support {
class BalanceSheetAnalysisDialogDriver;
}

// The breakdown of an out-of-balance balance sheet in a fixed-pitch text, with the repairs it
// offers. It runs nothing itself: a repair button closes it and names the repair, which the
// page runs once the dialog is gone.
class BalanceSheetAnalysisDialog : public QDialog {
    Q_OBJECT
public:
    enum class Repair { None, FixMissingEntries, FixOrphanInterbank };

    BalanceSheetAnalysisDialog(const QString& heading, const QString& text, bool offer_missing_entries,
                               bool offer_orphan_interbank, QWidget* parent = nullptr);

    Repair chosen_repair() const { return chosen_; }

private:
    friend class testing_support::BalanceSheetAnalysisDialogDriver;

    QTextEdit* text_box = nullptr;
    QPushButton* ok_button = nullptr;
    QPushButton* fix_missing_button = nullptr;  // null when not offered
    QPushButton* fix_orphan_button = nullptr;   // null when not offered
    Repair chosen_ = Repair::None;
};
