// The "User Guide" tab: the guide's title and HTML, edited in a rich-text view or as HTML code,
// stored in the open database's settings.
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/guide_editor.h"
#include "services/shell/user_guide.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/guide_dialogs.h"
#include "windows/developer/user_guide_tab.h"
#include "windows/main_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Builds a title field and two rich-text widgets, one of them visible at a time, and moves the
// guide between them, the settings and files on disk. The checked state of the Code Mode button
// decides which editor is current: reading the content, reading the selection and inserting HTML
// ask it. Text passes from one editor to the other when the mode is switched, while loading fills
// both at once. The constructor loads nothing, so load_user_guide has to be called to fill the
// fields. The insert methods end in _insert_guide_html; saving, preview and file export read
// through _current_guide_content.
const QString kHtmlFilter = QStringLiteral("HTML Files (*.html *.htm);;All Files (*)");

// The button starts without a parent. It gets one when the layout that holds it is attached to a
// widget, and that widget then deletes it.
QPushButton* tool_button(const QString& text, const QString& tooltip)
{
    auto* button = new QPushButton(text);
    button->setToolTip(tooltip);
    return button;
}

}  // namespace

UserGuideTab::UserGuideTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    auto* info = new QLabel(QStringLiteral(
        "User Guide Management\n\n"
        "Edit visually in WYSIWYG mode, or switch to Code Mode for HTML. For tables and complex links, use Code Mode "
        "or Load from File (VS Code/Notepad++) to avoid formatting issues. Click Preview to see the final result."));
    // Set outright because a QLabel otherwise judges from the text itself whether to treat it as
    // rich text.
    info->setTextFormat(Qt::PlainText);
    info->setWordWrap(true);
    layout->addWidget(info);

    auto* group = new QGroupBox(QStringLiteral("User Guide Content"));
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(new QLabel(QStringLiteral("Guide Title:")));
    user_guide_title_input = new QLineEdit;
    user_guide_title_input->setPlaceholderText(
        QStringLiteral("Enter user guide title (e.g., 'User Guide' or 'Help & Documentation')"));
    group_layout->addWidget(user_guide_title_input);
    group_layout->addWidget(new QLabel(QStringLiteral("Guide Content (HTML Editor):")));

    // The toolbar is built while the editor pointers are still null. That works because its
    // handlers read those members when a button is clicked, not when they are connected.
    group_layout->addLayout(_editor_toolbar());

    _add_editors(group_layout);
    layout->addWidget(group);

    layout->addLayout(_file_row());

    auto* note = new QLabel(QStringLiteral("⚠️ Changes are NOT saved automatically. Click 'Save User Guide' to store in app."));
    note->setTextFormat(Qt::PlainText);
    layout->addWidget(note);
    auto* save = new QPushButton(QStringLiteral("💾 Save User Guide"));
    connect(save, &QPushButton::clicked, this, &UserGuideTab::save_user_guide);
    layout->addWidget(save);
}

// "Code Mode", "Preview" and the buttons that format the rich text or insert into it.
QHBoxLayout* UserGuideTab::_editor_toolbar()
{
    auto* toolbar = new QHBoxLayout;
    code_mode_btn = tool_button(QStringLiteral("📝 Code Mode"),
                                QStringLiteral("Switch to HTML code view (for tables, complex links)"));
    code_mode_btn->setCheckable(true);
    // The toggled signal also fires when code calls setChecked with a new state, so the editors
    // swap in that case too. By the time the handler runs, isChecked already reports the new mode.
    connect(code_mode_btn, &QPushButton::toggled, this, &UserGuideTab::toggle_code_mode);
    auto* preview = tool_button(QStringLiteral("👁️ Preview"),
                                QStringLiteral("Preview how the User Guide will look (saves temporarily)"));
    connect(preview, &QPushButton::clicked, this, &UserGuideTab::do_preview);
    toolbar->addWidget(code_mode_btn);
    toolbar->addWidget(preview);
    toolbar->addSpacing(12);

    // Buttons made here are also listed in rich_text_buttons, which toggle_code_mode walks to
    // disable them. A formatting button that makes sense only in the rich view belongs in this
    // group.
    const auto rich_button = [this, toolbar](const QString& text, const QString& tooltip,
                                             const std::function<void()>& handler) {
        QPushButton* button = tool_button(text, tooltip);
        connect(button, &QPushButton::clicked, this, handler);
        rich_text_buttons.append(button);
        toolbar->addWidget(button);
    };
    rich_button(QStringLiteral("B"), QStringLiteral("Bold"), [this] { toggle_bold(); });
    rich_button(QStringLiteral("I"), QStringLiteral("Italic"), [this] { toggle_italic(); });
    rich_button(QStringLiteral("U"), QStringLiteral("Underline"), [this] { toggle_underline(); });
    toolbar->addSpacing(12);
    // The level is captured by value, so each button keeps its own number: the second one reads
    // "H2" and calls insert_heading(2) long after the loop has ended.
    for (int level = 1; level <= 3; ++level)
        rich_button(QStringLiteral("H%1").arg(level), QStringLiteral("Heading %1").arg(level),
                    [this, level] { insert_heading(level); });
    toolbar->addSpacing(12);
    rich_button(QStringLiteral("• List"), QStringLiteral("Bullet List"), [this] { insert_bullet_list(); });
    rich_button(QStringLiteral("1. List"), QStringLiteral("Numbered List"), [this] { insert_number_list(); });
    toolbar->addSpacing(12);
    // Buttons made here stay out of rich_text_buttons and so work in both modes. They can, because
    // _insert_guide_html writes the markup as source text when Code Mode is on.
    const auto insert_button = [this, toolbar](const QString& text, const QString& tooltip, void (UserGuideTab::*handler)()) {
        QPushButton* button = tool_button(text, tooltip);
        connect(button, &QPushButton::clicked, this, handler);
        toolbar->addWidget(button);
    };
    insert_button(QStringLiteral("🔗 Link"), QStringLiteral("Insert Link"), &UserGuideTab::insert_link);
    insert_button(QStringLiteral("H1 Link"), QStringLiteral("Insert heading with link (preserves format)"),
                  &UserGuideTab::insert_heading_link);
    insert_button(QStringLiteral("🖼️ Image"), QStringLiteral("Insert Image (file or URL)"), &UserGuideTab::insert_image);
    insert_button(QStringLiteral("📊 Table"), QStringLiteral("Insert Table"), &UserGuideTab::insert_table);
    toolbar->addStretch();
    return toolbar;
}

// The rich-text view and the HTML code view, which shows in Code Mode instead.
void UserGuideTab::_add_editors(QVBoxLayout* group_layout)
{
    user_guide_content_input = new QTextEdit;
    user_guide_content_input->setAcceptRichText(true);
    user_guide_content_input->setMinimumHeight(500);
    user_guide_content_input->setPlaceholderText(QStringLiteral("Edit content here with rich formatting..."));
    user_guide_html_input = new QTextEdit;
    // Formatted text pasted into the code view arrives as plain characters, so the view holds just
    // the HTML source.
    user_guide_html_input->setAcceptRichText(false);
    user_guide_html_input->setMinimumHeight(500);
    QFont mono(QStringLiteral("monospace"));
    // The hint lets Qt choose another fixed-width font where no family called "monospace" is
    // installed.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    user_guide_html_input->setFont(mono);
    user_guide_html_input->setPlaceholderText(QStringLiteral("Edit HTML here. Use Code Mode for tables and complex links."));
    // Hidden at the start to agree with the Code Mode button, which starts unchecked. Visibility
    // and button state have to stay in step, since the other methods ask the button which editor
    // to use.
    user_guide_html_input->setVisible(false);
    group_layout->addWidget(user_guide_content_input);
    group_layout->addWidget(user_guide_html_input);
}

QHBoxLayout* UserGuideTab::_file_row()
{
    auto* file_row = new QHBoxLayout;
    auto* load_file = tool_button(QStringLiteral("📂 Load from File"),
                                  QStringLiteral("Load HTML from a file (edit in VS Code, Notepad++, etc.)"));
    connect(load_file, &QPushButton::clicked, this, &UserGuideTab::load_user_guide_from_file);
    auto* save_file = tool_button(QStringLiteral("💾 Save to File"),
                                  QStringLiteral("Save current content to HTML file for editing elsewhere"));
    connect(save_file, &QPushButton::clicked, this, &UserGuideTab::save_user_guide_to_file);
    file_row->addWidget(load_file);
    file_row->addWidget(save_file);
    file_row->addStretch();
    return file_row;
}

// The flag matters in Code Mode alone. Save and preview pass true, so HTML made up of blanks and
// line breaks counts as empty and is refused; the file export passes false and keeps the outer
// whitespace as typed. In the rich view toHtml returns a whole document, from which the body is
// taken.
QString UserGuideTab::_current_guide_content(bool trim_code_mode) const
{
    if (code_mode_btn->isChecked()) {
        const QString text = user_guide_html_input->toPlainText();
        return trim_code_mode ? text.trimmed() : text;
    }
    return guide_editor::body_or_all(user_guide_content_input->toHtml());
}

// Returns the selected text of the current editor without outer whitespace, or an empty string
// when nothing is selected. insert_link offers it as the link text.
QString UserGuideTab::_guide_selection() const
{
    QTextEdit* editor = code_mode_btn->isChecked() ? user_guide_html_input : user_guide_content_input;
    QString selection = editor->textCursor().selectedText().trimmed();
    // Qt's selectedText marks paragraph breaks with U+2029 instead of a newline. Two selected
    // paragraphs "One" and "Two" therefore come back as "One", a newline and "Two".
    selection.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return selection;
}

void UserGuideTab::_insert_guide_html(const QString& html)
{
    // The mode also decides how the HTML goes in. In the code view insertText adds the tags as
    // visible characters; in the rich view insertHtml parses them into formatted content.
    const bool code_mode = code_mode_btn->isChecked();
    QTextEdit* editor = code_mode ? user_guide_html_input : user_guide_content_input;
    QTextCursor cursor = editor->textCursor();
    if (code_mode)
        cursor.insertText(html);
    else
        cursor.insertHtml(html);
    // textCursor returns a copy, so the moved cursor has to be handed back for the editor to
    // continue after the inserted part.
    editor->setTextCursor(cursor);
    // Focus returns to the editor after the button click or dialog, so the user can go on typing.
    editor->setFocus();
}

// Fills the title and both editors from the settings. The content comes from the stored guide if
// there is one, else from the built-in guide, else from a short fixed welcome text. The mode is
// left as it is, and unsaved edits in the fields are replaced.
void UserGuideTab::load_user_guide()
{
    if (!user_guide_title_input || !user_guide_content_input || !user_guide_html_input) {
        console::print(QStringLiteral("User guide fields are not built yet; nothing to load."));
        return;
    }
    try {
        const QString title = page.db->get_app_setting(QStringLiteral("user_guide_title"));
        // A missing or empty title shows as "User Guide", so the field is not blank when the user
        // goes on to save.
        user_guide_title_input->setText(title.isEmpty() ? QStringLiteral("User Guide") : title);
        const QString stored = page.db->get_app_setting(QStringLiteral("user_guide_content"));
        QString content;
        if (!stored.isEmpty()) {
            content = stored;
            // A stored full document is cut down to the inside of its body. If no body is found,
            // the stored text is used whole.
            QString inner;
            if (stored.contains(QLatin1String("<body>"), Qt::CaseInsensitive) && guide_editor::find_body(stored, &inner))
                content = inner;
        } else {
            console::print(QStringLiteral("No user guide stored; showing the built-in guide."));
            // The inner try keeps a failure of the built-in guide from ending the load: the
            // welcome text takes its place and the editors are still filled below.
            try {
                // The main window is asked first for the guide; without one, the built-in HTML is
                // read directly.
                const QString guide = page.parent_window ? page.parent_window->get_user_guide_html() : user_guide::built_in_html();
                content = guide_editor::body_or_all(guide);
            } catch (const std::exception& error) {
                console::print(QStringLiteral("Error loading the built-in user guide: ") + error_text(error));
                content = QStringLiteral("<h1>User Guide</h1><p>Welcome to the User Guide.</p>");
            }
        }
        // Both editors get the same content, so the load is right in whichever mode the tab is in.
        user_guide_content_input->setHtml(content);
        user_guide_html_input->setPlainText(content);
    } catch (const std::exception& error) {
        // Reached when reading a setting throws. The editors keep their earlier text because they
        // are filled last, though the title may already have been replaced.
        console::print(QStringLiteral("Error loading user guide: ") + error_text(error));
    }
}

// Checks the input first, then the right to modify, and writes last, so a refused save leaves the
// stored guide as it was. When ensure_can_modify says no, the method ends without a message of its
// own.
void UserGuideTab::save_user_guide()
{
    const QString title = user_guide_title_input->text().trimmed();
    const QString content = _current_guide_content(true);
    if (title.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Please enter a title for the user guide."));
        return;
    }
    if (content.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Please enter content for the user guide."));
        return;
    }
    if (!page.ensure_can_modify())
        return;
    // Title and content go in one call, so a single result covers the pair.
    const SettingsWriteResult written = page.db->set_app_settings(
        {{QStringLiteral("user_guide_title"), title}, {QStringLiteral("user_guide_content"), content}});
    if (!written.success) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save user guide:\n") + written.error);
        return;
    }
    user_interaction().information(
        this, QStringLiteral("Success"),
        QStringLiteral("User guide saved successfully!\n\nThe user guide will be available when users click "
                       "'User Guide' in the menu bar."));
}

// Writes title and content to the same two settings as save_user_guide and then has the main
// window show the guide, so a preview replaces the stored guide. That is why it needs the right to
// modify.
void UserGuideTab::do_preview()
{
    const QString content = _current_guide_content(true);
    if (content.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Preview"), QStringLiteral("Add some content first."));
        return;
    }
    if (!page.ensure_can_modify())
        return;
    QString title = user_guide_title_input->text().trimmed();
    // An empty title does not stop a preview as it stops a save; the default is stored instead,
    // and the title field stays empty.
    if (title.isEmpty())
        title = QStringLiteral("User Guide");
    const SettingsWriteResult written = page.db->set_app_settings(
        {{QStringLiteral("user_guide_title"), title}, {QStringLiteral("user_guide_content"), content}});
    if (!written.success) {
        user_interaction().critical(this, QStringLiteral("Preview Error"), written.error);
        return;
    }
    // Without a main window the settings are still written, but nothing is shown.
    if (page.parent_window)
        page.parent_window->show_user_guide();
}

// Copies the text from the editor being left into the one being entered, then swaps their
// visibility. Whatever the entered editor held before is overwritten, so edits survive only
// through this copy.
void UserGuideTab::toggle_code_mode(bool checked)
{
    if (checked) {
        user_guide_html_input->setPlainText(guide_editor::body_or_all(user_guide_content_input->toHtml()));
        user_guide_content_input->setVisible(false);
        user_guide_html_input->setVisible(true);
        code_mode_btn->setText(QStringLiteral("👁️ WYSIWYG Mode"));
    } else {
        // Qt's rich text knows a subset of HTML, so markup outside it is lost when the code is
        // parsed here. Switching back to Code Mode shows what Qt writes out, not the source as
        // typed.
        user_guide_content_input->setHtml(user_guide_html_input->toPlainText());
        user_guide_html_input->setVisible(false);
        user_guide_content_input->setVisible(true);
        code_mode_btn->setText(QStringLiteral("📝 Code Mode"));
    }
    // The formatting handlers act on the rich editor directly, which is hidden in Code Mode, so
    // their buttons are switched off with it.
    for (QPushButton* button : rich_text_buttons)
        button->setEnabled(!checked);
}

// The state at the cursor decides for the whole selection: if the text there is bold, the
// selection becomes normal, otherwise bold. A weight such as semi-bold is not equal to Bold and so
// turns bold. With nothing selected, the change applies to text typed next.
void UserGuideTab::toggle_bold()
{
    QTextCharFormat format;
    format.setFontWeight(user_guide_content_input->textCursor().charFormat().fontWeight() == QFont::Bold ? QFont::Normal
                                                                                                        : QFont::Bold);
    // The format carries the weight alone and is merged, so colour, size and italics in the
    // selection stay as they are.
    user_guide_content_input->mergeCurrentCharFormat(format);
    user_guide_content_input->setFocus();
}

// Works like toggle_bold: the italic state at the cursor is reversed and merged as the one changed
// property.
void UserGuideTab::toggle_italic()
{
    QTextCharFormat format;
    format.setFontItalic(!user_guide_content_input->textCursor().charFormat().fontItalic());
    user_guide_content_input->mergeCurrentCharFormat(format);
    user_guide_content_input->setFocus();
}

// Reverses the underline found at the cursor in the same way, leaving the other formatting alone.
void UserGuideTab::toggle_underline()
{
    QTextCharFormat format;
    format.setFontUnderline(!user_guide_content_input->textCursor().charFormat().fontUnderline());
    user_guide_content_input->mergeCurrentCharFormat(format);
    user_guide_content_input->setFocus();
}

void UserGuideTab::insert_heading(int level)
{
    // One arg call fills both places of %1, so level 2 gives "<h2></h2>".
    _insert_guide_html(QStringLiteral("<h%1></h%1>").arg(level));
}

void UserGuideTab::insert_bullet_list() { _insert_guide_html(QStringLiteral("<ul><li></li></ul>")); }

void UserGuideTab::insert_number_list() { _insert_guide_html(QStringLiteral("<ol><li></li></ol>")); }

// The link text is chosen in order: the dialog's text, then the selection, then the URL. With
// "Help" selected and the text field cleared, the link reads "Help"; with nothing selected either,
// it shows the URL. Cancelling or leaving the URL empty changes nothing.
void UserGuideTab::insert_link()
{
    const QString selection = _guide_selection();
    GuideLinkDialog dialog(selection, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const GuideLinkEntry entry = dialog.entry();
    const QString url = entry.url.trimmed();
    if (url.isEmpty())
        return;
    QString text = entry.text.trimmed();
    if (text.isEmpty())
        text = selection.isEmpty() ? url : selection;
    _insert_guide_html(guide_editor::link_html(url, text));
}

// Unlike insert_link, this does not offer the selection to the dialog, and an empty text is passed
// on without a substitute.
void UserGuideTab::insert_heading_link()
{
    GuideHeadingLinkDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const GuideLinkEntry entry = dialog.entry();
    const QString url = entry.url.trimmed();
    if (url.isEmpty())
        return;
    _insert_guide_html(guide_editor::heading_link_html(url, entry.text.trimmed()));
}

// Takes the image from a local file or from an address, as the dialog's from_file says, and
// inserts it once a source has been made. The early returns leave the editor untouched.
void UserGuideTab::insert_image()
{
    GuideImageDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const GuideImageEntry entry = dialog.entry();
    const QString path = entry.path.trimmed();
    if (path.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Please provide an image path or URL."));
        return;
    }
    QString source;
    if (entry.from_file) {
        // cleanPath removes doubled separators and resolves dots, so "pics/./old/../a.png" becomes
        // "pics/a.png". The native separators matter on Windows.
        const QString normalised = QDir::toNativeSeparators(QDir::cleanPath(path));
        // isFile also turns down a folder, which a plain test for existence would let through.
        if (!QFileInfo(normalised).isFile()) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("File not found:\n") + normalised);
            return;
        }
        QFile file(normalised);
        if (!file.open(QIODevice::ReadOnly)) {
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Could not read image:\n") + file.errorString());
            return;
        }
        // The file's bytes are handed over along with its path, so the inserted source is made
        // from the contents as they are now.
        source = guide_editor::image_data_uri(normalised, file.readAll());
    } else {
        source = guide_editor::with_scheme(path);
    }
    _insert_guide_html(
        guide_editor::image_html(source, entry.alt.trimmed(), entry.width, entry.height, entry.link.trimmed()));
}

void UserGuideTab::insert_table()
{
    GuideTableDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const GuideTableEntry entry = dialog.entry();
    _insert_guide_html(guide_editor::table_html(entry.rows, entry.columns, entry.header));
}

// Replaces the content of both editors with the file's, but leaves the title and the stored guide
// alone until the user saves.
void UserGuideTab::load_user_guide_from_file()
{
    const QString path =
        user_interaction().ask_open_path(this, QStringLiteral("Load User Guide from File"), QString(), kHtmlFilter);
    // An empty path means the dialog was cancelled. A path that does not exist ends the load just
    // as quietly.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to load file:\n") + file.errorString());
        return;
    }
    // Undecodable bytes become the replacement character.
    const QString text = QString::fromUtf8(file.readAll());
    // The search text has no closing bracket, so a body tag with attributes counts too. Text
    // without a body tag is taken as a fragment and only trimmed.
    const QString content = text.contains(QLatin1String("<body"), Qt::CaseInsensitive) ? guide_editor::body_or_all(text)
                                                                                         : text.trimmed();
    user_guide_content_input->setHtml(content);
    user_guide_html_input->setPlainText(content);
    user_interaction().information(this, QStringLiteral("Loaded"),
                                   QStringLiteral("Content loaded from:\n") + QFileInfo(path).fileName());
}

void UserGuideTab::save_user_guide_to_file()
{
    // The guide file in the source tree is what the packages ship.
    if (!page.ensure_can_modify())
        return;
    const QString path = user_interaction().ask_save_path(this, QStringLiteral("Save User Guide to File"),
                                                          QStringLiteral("user_guide.html"), kHtmlFilter);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an existing file intact.
    QSaveFile file(path);
    // The steps run left to right and stop at the first failure, so commit is reached only after a
    // successful write. The title is not part of the exported text.
    if (!file.open(QIODevice::WriteOnly) || file.write(_current_guide_content(false).toUtf8()) < 0 || !file.commit()) {
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to save file:\n") + file.errorString());
        return;
    }
    user_interaction().information(this, QStringLiteral("Saved"), QStringLiteral("Content saved to:\n") + path);
}
