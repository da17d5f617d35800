#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The user guide editor's insert dialogs. Each only collects what the user typed; the page
// builds the HTML from it.

class GuideLinkDialog : public QDialog {
    Q_OBJECT
public:
    // `selection` fills the link text when there is one.
    GuideLinkDialog(const QString& selection, QWidget* parent = nullptr);
    QLineEdit* url_input = nullptr;
    QLineEdit* text_input = nullptr;
};

class GuideHeadingLinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuideHeadingLinkDialog(QWidget* parent = nullptr);
    QLineEdit* url_input = nullptr;
    QLineEdit* text_input = nullptr;
};

class GuideImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuideImageDialog(QWidget* parent = nullptr);
    // "Browse...": the "Select Image" file dialog, its path into the field.
    void do_browse();
    QRadioButton* from_file_radio = nullptr;
    QRadioButton* from_url_radio = nullptr;
    QLineEdit* path_input = nullptr;
    QLineEdit* alt_input = nullptr;
    QLineEdit* link_input = nullptr;
    QSpinBox* width_spin = nullptr;
    QSpinBox* height_spin = nullptr;
};

class GuideTableDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuideTableDialog(QWidget* parent = nullptr);
    QSpinBox* rows_spin = nullptr;
    QSpinBox* columns_spin = nullptr;
    QCheckBox* header_check = nullptr;
};
