#pragma once

#include <QVector>
#include <QWidget>

class BasePage;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace testing_support {
class UserGuideTabDriver;
}

// The developer page's "User Guide" tab: the editor of the guide the Help menu shows, rich or as
// HTML code, with its file import and export.
class UserGuideTab : public QWidget {
    Q_OBJECT
public:
    explicit UserGuideTab(BasePage& page);

    void load_user_guide();
    void save_user_guide();
    void load_user_guide_from_file();
    void save_user_guide_to_file();
    void toggle_code_mode(bool checked);
    void do_preview();
    void toggle_bold();
    void toggle_italic();
    void toggle_underline();
    void insert_heading(int level);
    void insert_bullet_list();
    void insert_number_list();
    void insert_link();
    void insert_heading_link();
    void insert_image();
    void insert_table();

private:
    // The guide as the visible editor holds it: the HTML editor's text, or the body of the rich
    // editor's HTML.
    QString _current_guide_content(bool trim_code_mode) const;
    QHBoxLayout* _editor_toolbar();
    void _add_editors(QVBoxLayout* group_layout);
    QHBoxLayout* _file_row();
    // Puts the HTML in at the visible editor's cursor, replacing the selection.
    void _insert_guide_html(const QString& html);
    QString _guide_selection() const;

    BasePage& page;

    friend class testing_support::UserGuideTabDriver;

    QLineEdit* user_guide_title_input = nullptr;
    QTextEdit* user_guide_content_input = nullptr;
    QTextEdit* user_guide_html_input = nullptr;
    QPushButton* code_mode_btn = nullptr;
    // B, I, U, H1 to H3 and both lists: the buttons Code Mode disables.
    QVector<QPushButton*> rich_text_buttons;
};
