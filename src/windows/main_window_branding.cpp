// Software and developer branding, the company header and the About box.
#include "windows/main_window.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/shell/branding.h"
#include "services/shell/startup_settings.h"
#include "storage/database.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmapCache>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

qreal device_pixel_ratio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Scaled to fit the box in device pixels, so it stays sharp on high-density screens.
QPixmap sharp_pixmap(const QImage& image, const QSize& box)
{
    const qreal ratio = device_pixel_ratio();
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QSize logical_size(const QPixmap& pixmap) { return pixmap.size() / pixmap.devicePixelRatio(); }

Qt::Alignment horizontal(Qt::Alignment alignment) { return alignment & Qt::AlignHorizontal_Mask; }

}  // namespace

void MainWindow::load_software_branding()
{
    try {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int screen_width = screen ? screen->geometry().width() : 1280;
        const branding::SoftwareBranding brand =
            branding::resolve_software_branding(branding::read_software_branding_sources(*db), screen_width);

        title_container->setStyleSheet(
            QStringLiteral("#title_container { background-color: %1; border-bottom: %2; }")
                .arg(brand.top_bar_color,
                     brand.show_border ? QStringLiteral("1px solid #34495e") : QStringLiteral("none")));
        if (auto* layout = qobject_cast<QVBoxLayout*>(title_container->layout())) {
            layout->setContentsMargins(10, std::max(0, brand.top_padding), 10, 10);
            layout->setSpacing(brand.spacing);
            layout->setAlignment(brand.block_alignment);
            layout->setAlignment(software_name_label, horizontal(brand.name_alignment));
            layout->setAlignment(software_icon_label, horizontal(brand.icon_alignment));
        }
        title_container->setMinimumHeight(brand.minimum_height);

        if (brand.name.isEmpty()) {
            software_name_label->clear();
            software_name_label->hide();
        } else {
            software_name_label->setText(brand.name);
            software_name_label->show();
        }
        software_name_label->setStyleSheet(
            QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: normal; background: transparent;"
                           " padding: 0px; border: none; text-decoration: none; }")
                .arg(brand.name_color)
                .arg(brand.name_font_size));
        software_name_label->setAlignment(brand.name_alignment);

        if (brand.icon.isNull()) {
            software_icon_label->hide();
        } else {
            // A changed picture under the same file name must not come back from the cache.
            QPixmapCache::clear();
            software_icon_label->setFixedSize(brand.icon_size + 4, brand.icon_size + 4);
            software_icon_label->setPixmap(sharp_pixmap(brand.icon, QSize(brand.icon_size, brand.icon_size)));
            software_icon_label->setAlignment(brand.icon_alignment);
            software_icon_label->show();
        }

        try {
            setWindowTitle(window_title_from_setting(db->get_app_setting(QStringLiteral("app_title"))));
        } catch (const std::exception&) {
            // The title stays as it was.
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading software branding: ") + error_text(error));
    }
}

void MainWindow::load_developer_branding()
{
    if (!developer_branding)
        return;
    try {
        const branding::DeveloperBranding brand = branding::resolve_developer_branding(*db);
        developer_branding->setStyleSheet(
            QStringLiteral("#developer_branding { background-color: %1; padding: 8px 10px; border: none; }")
                .arg(brand.background_color));
        developer_website_url = brand.website;
        developer_branding->show();

        // A tooltip that looks like markup is taken as rich text: the stored address is shown as typed.
        QString tooltip = brand.tooltip();
        if (Qt::mightBeRichText(tooltip))
            tooltip = Qt::convertFromPlainText(tooltip, Qt::WhiteSpaceNoWrap);
        if (brand.name.isEmpty()) {
            developer_name_label->setText(QStringLiteral("Name (placeholder)"));
            developer_name_label->setToolTip(QString());
        } else {
            developer_name_label->setText(brand.name);
            developer_name_label->setToolTip(tooltip);
        }

        const QString frame = QStringLiteral("background-color: %1; border-top: none;"
                                             " border-left: 1px solid #34495e; border-right: 1px solid #34495e;"
                                             " border-bottom: 1px solid #34495e; border-radius: 3px;")
                                  .arg(brand.logo_background_color);
        if (!brand.logo.isNull()) {
            // Within 200 by 50 px, and never wider than the sidebar leaves room for (its
            // margins, the label's padding and borders).
            const int room = sidebar ? sidebar->width() - 26 : 200;
            const QPixmap pixmap = sharp_pixmap(brand.logo, QSize(std::min(200, std::max(1, room)), 50));
            developer_logo->setText(QString());
            developer_logo->setPixmap(pixmap);
            // The picture plus the label's padding and bottom border, so none of it is cut off.
            developer_logo->setFixedHeight(logical_size(pixmap).height() + 5);
            developer_logo->setStyleSheet(QStringLiteral("QLabel { ") + frame +
                                          QStringLiteral(" padding: 2px; } QLabel:hover { border-color: #3498db; }"));
        } else {
            developer_logo->setPixmap(QPixmap());
            developer_logo->setText(QStringLiteral("Logo"));
            developer_logo->setFixedHeight(20);
            developer_logo->setStyleSheet(
                QStringLiteral("QLabel { color: #95a5a6; font-size: 9px; ") + frame +
                QStringLiteral(" padding: 4px 8px; min-height: 20px; }"
                               " QLabel:hover { background-color: #3498db; border-color: #3498db; color: white; }"));
        }
        developer_logo->setToolTip(tooltip);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading developer branding: ") + error_text(error));
        developer_branding->hide();
    }
}

void MainWindow::open_developer_website()
{
    try {
        QString address = developer_website_url;
        if (address.trimmed().isEmpty())
            address = db->get_app_setting(QStringLiteral("developer_website"));
        if (address.trimmed().isEmpty())
            return;
        const QUrl url = branding::developer_website_url(address);
        if (url.isEmpty()) {
            console::print(QStringLiteral("Error opening website: not a web address: ") + address);
            return;
        }
        QDesktopServices::openUrl(url);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error opening website: ") + error_text(error));
    }
}

void MainWindow::load_company_name()
{
    try {
        const branding::CompanyHeader header = branding::resolve_company_header(*db);
        if (header.business_name.isEmpty()) {
            company_label->hide();
        } else {
            company_label->setText(header.business_name);
            company_label->show();
        }
        _show_company_logo(header.logo);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading company name/logo: ") + error_text(error));
        company_label->hide();
        company_logo_label->hide();
    }
}

void MainWindow::load_company_logo(const QString& logo_path)
{
    try {
        _show_company_logo(branding::resolve_company_logo(*db, logo_path));
    } catch (const std::exception&) {
        company_logo_label->hide();
    }
}

void MainWindow::_show_company_logo(const branding::CompanyLogo& logo)
{
    using Kind = branding::CompanyLogo::Kind;
    if (logo.kind == Kind::Hidden || logo.size <= 0) {
        company_logo_label->hide();
        return;
    }
    company_logo_label->setFixedSize(logo.size, logo.size);
    if (logo.kind == Kind::WebPlaceholder) {
        company_logo_label->setPixmap(QPixmap());
        company_logo_label->setText(QStringLiteral("Logo"));
    } else {
        // Inside the label's 2 px padding.
        const int inner = std::max(1, logo.size - 4);
        company_logo_label->setText(QString());
        company_logo_label->setPixmap(sharp_pixmap(logo.image, QSize(inner, inner)));
    }
    company_logo_label->setAlignment(Qt::AlignCenter);
    company_logo_label->show();
}

void MainWindow::show_about()
{
    const QStringList lines{QStringLiteral("Corvella App"),
                            QStringLiteral("Desktop Edition for non-VAT bookkeeping"),
                            QStringLiteral("For UK Ltd Companies"),
                            QString(),
                            QStringLiteral("Features:"),
                            QStringLiteral("- Dashboard"),
                            QStringLiteral("- Banking"),
                            QStringLiteral("- Chart of Accounts"),
                            QStringLiteral("- Journal Entries"),
                            QStringLiteral("- Sales Ledger"),
                            QStringLiteral("- Purchase Ledger"),
                            QStringLiteral("- Reports")};
    user_interaction().information(this, QStringLiteral("About"), lines.join(QLatin1Char('\n')));
}
