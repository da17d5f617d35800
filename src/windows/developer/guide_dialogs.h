#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace testing_support {
class GuideHeadingLinkDialogDriver;
class GuideImageDialogDriver;
class GuideLinkDialogDriver;
class GuideTableDialogDriver;
}

// The user guide editor's insert dialogs. Each only collects what the user typed, handed back as
// typed (blanks kept); the page builds the HTML from it.

// A link's address and shown text.
struct GuideLinkEntry {
    QString url;
    QString text;
};

// A picture from a file (else from an address), its alternative text, link and size (0 is automatic).
struct GuideImageEntry {
    bool from_file = true;
    QString path;
    QString alt;
    QString link;
    int width = 0;
    int height = 0;
};

struct GuideTableEntry {
    int rows = 0;
    int columns = 0;
    bool header = false;
};

class GuideLinkDialog : public QDialog {
    Q_OBJECT
public:
    // `selection` fills the link text when there is one.
    GuideLinkDialog(const QString& selection, QWidget* parent = nullptr);
    GuideLinkEntry entry() const;

private:
    friend class testing_support::GuideLinkDialogDriver;

    QLineEdit* url_input = nullptr;
    QLineEdit* text_input = nullptr;
};

class GuideHeadingLinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuideHeadingLinkDialog(QWidget* parent = nullptr);
    GuideLinkEntry entry() const;

private:
    friend class testing_support::GuideHeadingLinkDialogDriver;

    QLineEdit* url_input = nullptr;
    QLineEdit* text_input = nullptr;
};

class GuideImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit GuideImageDialog(QWidget* parent = nullptr);
    // "Browse...": the "Select Image" file dialog, its path into the field.
    void do_browse();
    GuideImageEntry entry() const;

private:
    friend class testing_support::GuideImageDialogDriver;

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
    GuideTableEntry entry() const;

private:
    friend class testing_support::GuideTableDialogDriver;

    QSpinBox* rows_spin = nullptr;
    QSpinBox* columns_spin = nullptr;
    QCheckBox* header_check = nullptr;
};
