/*
 * Holds what several developer tabs share: labels and buttons of one look, the questions and mode
 * check a tool puts before its work, and lists of accounts. The mode check and the database label
 * both rest on is_demo_page_database(), for which a page without a database counts as live. The
 * list helpers work as a pair: fill_account_list() stores the code in the entry's user data, and
 * selected_codes() reads it from there.
 */
#include "windows/developer/developer_tab_parts.h"

#include "documents/user_interaction.h"
#include "storage/database.h"
#include "windows/base_page.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

QLabel* developer_plain_label(const QString& text)
{
    // Plain text keeps a "<" or "&" in a path or name from being read as markup.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* developer_database_label(const BasePage& page)
{
    // Without a database the path is empty and the label ends in "Live ()".
    const QString path = page.db ? page.db->db_path() : QString();
    const QString mode = is_demo_page_database(page) ? QStringLiteral("Demo") : QStringLiteral("Live");
    // Rich text is needed for the bold mode, so the file name is escaped; "a<b>c.db" would
    // otherwise lose its "<b>".
    auto* label = new QLabel(QStringLiteral("📊 Database: <b>%1</b> (%2)")
                                 .arg(mode, QFileInfo(path).fileName().toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    return label;
}

bool is_demo_page_database(const BasePage& page) { return page.db && page.db->is_demo(); }

bool ensure_database_mode(QWidget* parent, const BasePage& page, bool live)
{
    // Unequal values mean a match: `live` true on a live database compares true with false and
    // passes, while `live` true on the demo one compares true with true and goes on to the
    // warning.
    if (live != is_demo_page_database(page))
        return true;
    if (live)
        user_interaction().warning(parent, QStringLiteral("Not Live Database"),
                                   QStringLiteral("You are currently connected to the DEMO database.\n\nThis function "
                                                  "only works on the live database.\n\nPlease switch to live mode first."));
    else
        user_interaction().warning(parent, QStringLiteral("Not Demo Database"),
                                   QStringLiteral("You are currently connected to the LIVE database.\n\nThis function "
                                                  "only works on the demo database.\n\nPlease switch to demo mode first."));
    return false;
}

bool confirm_twice(QWidget* parent, const QString& title, const QString& text, const QString& final_text)
{
    UserInteraction& ui = user_interaction();
    // The && skips the second question once the first is not answered Yes.
    return ui.ask_yes_no(parent, title, text) && ui.ask_yes_no(parent, QStringLiteral("Final Confirmation"), final_text);
}

void fill_account_list(QListWidget* list, const Records& rows)
{
    list->clear();
    for (const Record& row : rows) {
        const QString code = row.value(QStringLiteral("code")).toString();
        auto* item = new QListWidgetItem(QString(code + QStringLiteral(" - ") + row.value(QStringLiteral("name")).toString()));
        // Kept apart from the shown text, so a name that itself holds " - " cannot upset the code.
        item->setData(Qt::UserRole, code);
        list->addItem(item);
    }
}

QStringList selected_codes(const QListWidget* list)
{
    QStringList codes;
    for (const QListWidgetItem* item : list->selectedItems())
        codes << item->data(Qt::UserRole).toString();
    return codes;
}

QPushButton* developer_action_button(const QString& text, const QString& tooltip, const QString& colour)
{
    auto* button = new QPushButton(text);
    button->setToolTip(tooltip);
    if (!colour.isEmpty())
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; font-weight: bold; "
                                             "padding: 6px; }").arg(colour));
    return button;
}
