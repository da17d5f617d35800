#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTextBrowser;
class QUrl;

// The searchable user guide: a search field that highlights every match, the guide in a
// browser, and a Close button.
class UserGuideDialog : public QDialog {
    Q_OBJECT
public:
    UserGuideDialog(const QString& title, const QString& html, QWidget* parent = nullptr);

    QLineEdit* search_input() const { return search_input_; }
    QPushButton* clear_button() const { return clear_button_; }
    QTextBrowser* browser() const { return browser_; }
    // Occurrences highlighted by the last search.
    int match_count() const { return match_count_; }

private:
    void _search(const QString& text);
    void _clear_search();
    void _show_clean_guide();
    void _follow_link(const QUrl& url);

    QString clean_html_;
    QLineEdit* search_input_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    int match_count_ = 0;
};
