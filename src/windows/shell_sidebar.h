#pragma once

#include "services/shell/screen_layout.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class DatabaseService;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace testing_support {
class MainWindowDriver;
}

// The main window's dark sidebar, top to bottom: the software title block, one button per
// page, the developer-branding block and the mode button. Clicks come out as signals; the
// window decides what they do.
class ShellSidebar : public QWidget {
    Q_OBJECT
public:
    ShellSidebar(const ChromeMetrics& metrics, bool developer_mode, const QString& mode, QWidget* parent);

    // The mode button's and the settings button's texts for "demo" or "live".
    void set_mode(const QString& mode);

    // The page buttons, by page id.
    QStringList page_ids() const;
    bool has_page_button(const QString& page_id) const;
    // Marks the button of the page id and unmarks the others (all of them for an unknown id).
    void check_page(const QString& page_id);
    void set_page_button_visible(const QString& page_id, bool visible);
    void set_every_page_button_visible(bool visible);
    // Which buttons are hidden, to put back as they were after a cancelled login.
    QMap<QString, bool> page_buttons_hidden() const;
    void set_page_buttons_hidden(const QMap<QString, bool>& hidden);
    // A point of a page button's own coordinates on the screen; none for an unknown id.
    std::optional<QPoint> page_button_point(const QString& page_id, const QPoint& position) const;

    // The software title block and the window's title, from the branding settings. Errors go
    // to the console; what was applied before one stays.
    void load_software_branding(DatabaseService& db);
    // The developer-branding block; hidden after an error.
    void load_developer_branding(DatabaseService& db);
    // The developer's web address found by the last developer-branding load.
    QString developer_website_url() const { return developer_website_url_; }
    // That address, else the database's, opened by the desktop; nothing when neither is set.
    void open_developer_website(DatabaseService& db);

signals:
    void page_requested(const QString& page_id);
    void page_menu_requested(const QString& page_id, const QPoint& position);
    void mode_switch_requested();
    // A click on the developer's logo or name.
    void developer_website_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _create_software_title(QVBoxLayout* layout, const ChromeMetrics& metrics);
    void _create_nav_buttons(QVBoxLayout* layout, bool developer_mode, const QString& mode);
    void _create_developer_branding(QVBoxLayout* layout);
    void _create_mode_button(QVBoxLayout* layout, const ChromeMetrics& metrics);
    void _show_developer_logo(const QImage& logo, const QString& background_color);

    QWidget* title_container = nullptr;
    QLabel* software_icon_label = nullptr;
    QLabel* software_name_label = nullptr;
    QMap<QString, QPushButton*> nav_buttons;
    QWidget* developer_branding = nullptr;
    QLabel* developer_logo = nullptr;
    QLabel* developer_name_label = nullptr;
    QPushButton* mode_btn = nullptr;
    QString developer_website_url_;

    friend class testing_support::MainWindowDriver;
};
