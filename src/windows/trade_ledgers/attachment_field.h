#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
namespace testing_support {
class LineGridDriver;
}

// The "Attachment:" row of the bill, purchase order and estimate dialogs: a read-only path with
// "Browse..." (the "Select Document" chooser) and "Clear", which is enabled only while a path is
// shown. The file is not copied: its path is what the document stores.
class AttachmentField : public QWidget {
    Q_OBJECT
public:
    explicit AttachmentField(QWidget* parent = nullptr);

    QString path() const;
    void set_path(const QString& path);

private:
    friend class testing_support::LineGridDriver;

    void _browse();

    QLineEdit* path_input = nullptr;
    QPushButton* browse_button = nullptr;
    QPushButton* clear_button = nullptr;
};
