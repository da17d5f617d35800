#pragma once

#include "services/shell/screen_layout.h"

#include <QString>
#include <QWidget>

class DatabaseService;
class QLabel;
class QPushButton;
namespace branding {
struct CompanyLogo;
}
namespace testing_support {
class MainWindowDriver;
}

// The header above the page stack: the demo banner, and the company row with the company's
// logo and name and the logout button.
class ShellHeader : public QWidget {
    Q_OBJECT
public:
    ShellHeader(const ChromeMetrics& metrics, bool demo_mode, QWidget* parent);

    void set_demo_mode(bool demo_mode);

    // The company's name and logo, read afresh; both hidden after an error.
    void load_company_name(DatabaseService& db);
    // The logo from a file path (a web address shows "Logo" and is never fetched).
    void load_company_logo(DatabaseService& db, const QString& logo_path);

    // "🚪 Logout (name)" shown for the signed-in user.
    void show_logout_for(const QString& user_name);
    bool is_logout_hidden() const;
    void set_logout_hidden(bool hidden);

signals:
    void logout_requested();

private:
    QWidget* _create_demo_banner(const ChromeMetrics& metrics);
    QWidget* _create_company_row(const ChromeMetrics& metrics);
    void _show_company_logo(const branding::CompanyLogo& logo);

    QWidget* demo_banner = nullptr;
    QLabel* company_logo_label = nullptr;
    QLabel* company_label = nullptr;
    QPushButton* logout_btn = nullptr;

    friend class testing_support::MainWindowDriver;
};
