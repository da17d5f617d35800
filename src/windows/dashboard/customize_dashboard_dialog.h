#pragma once

#include <QDialog>
#include <QMap>
#include <QVariantMap>

class QCheckBox;
class QPushButton;

namespace testing_support {
class DashboardPageDriver;
}

// "Customize Dashboard": one box per card, ticked as the stored choice says.
class CustomizeDashboardDialog : public QDialog {
    Q_OBJECT
public:
    CustomizeDashboardDialog(const QVariantMap& visibility, QWidget* parent = nullptr);

    // The choice as the boxes stand, card key to shown.
    QVariantMap choice() const;

private:
    friend class testing_support::DashboardPageDriver;

    QMap<QString, QCheckBox*> visibility_checkboxes;
    QPushButton* ok_btn = nullptr;
    QPushButton* cancel_btn = nullptr;
};
