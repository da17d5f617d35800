/*
 * Builds the strip above the page stack and fills it from the open database. The constructor
 * creates the banner, labels and logout button up front, so the later methods use those pointers
 * without null checks. Name and logo are worked out by the branding functions; both load methods
 * hand their logo to _show_company_logo, the one place that turns it into a picture, a placeholder
 * word or nothing. The header does not log anyone out itself: a click leaves as the
 * logout_requested signal, and the button is shown or hidden from outside.
 */
#include "windows/shell_header.h"

#include "core/console.h"
#include "core/error_text.h"
#include "services/shell/branding.h"
#include "storage/database.h"
#include "windows/shell_pixmaps.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ShellHeader::ShellHeader(const ChromeMetrics& metrics, bool demo_mode, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("top_header"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the colour on this widget; a bare declaration would pass down to the
    // labels and the button.
    setStyleSheet(QStringLiteral("#top_header { background-color: #f5f5f5; }"));
    auto* header_layout = new QVBoxLayout(this);
    header_layout->setContentsMargins(0, 0, 0, 0);
    header_layout->setSpacing(0);
    header_layout->addWidget(_create_demo_banner(metrics));
    // Has to follow _create_demo_banner, which sets the demo_banner pointer used here.
    set_demo_mode(demo_mode);
    header_layout->addWidget(_create_company_row(metrics));
}

QWidget* ShellHeader::_create_demo_banner(const ChromeMetrics& metrics)
{
    demo_banner = new QWidget(this);
    demo_banner->setObjectName(QStringLiteral("demo_banner"));
    demo_banner->setAttribute(Qt::WA_StyledBackground);
    demo_banner->setStyleSheet(QStringLiteral("#demo_banner { background-color: #e74c3c; padding: 6px; }"));
    auto* banner_layout = new QHBoxLayout(demo_banner);
    banner_layout->setContentsMargins(metrics.banner_side_margin, 4, metrics.banner_side_margin, 4);
    auto* banner_label = new QLabel(QStringLiteral("⚠️ YOU ARE IN DEMO MODE"), demo_banner);
    banner_label->setAlignment(Qt::AlignCenter);
    banner_label->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: %1px;"
                                               " background: transparent;")
                                    .arg(metrics.banner_font_px));
    banner_layout->addWidget(banner_label);
    return demo_banner;
}

QWidget* ShellHeader::_create_company_row(const ChromeMetrics& metrics)
{
    auto* company_row = new QWidget(this);
    company_row->setObjectName(QStringLiteral("company_row"));
    company_row->setAttribute(Qt::WA_StyledBackground);
    company_row->setStyleSheet(QStringLiteral("#company_row { background-color: #f5f5f5; border: none; }"));
    auto* row_layout = new QHBoxLayout(company_row);
    row_layout->setContentsMargins(metrics.company_row_left_margin, 6, metrics.company_row_right_margin, 6);
    row_layout->setSpacing(8);
    // The stretch takes the spare width, which pushes the logo, name and logout button to the
    // right edge.
    row_layout->addStretch(1);

    company_logo_label = new QLabel(company_row);
    company_logo_label->setFixedSize(32, 32);
    company_logo_label->setStyleSheet(
        QStringLiteral("background: transparent; border: none; border-radius: 2px; padding: 2px;"));
    // Stays hidden until a load finds a logo to show; the 32 px size set above is then replaced by
    // the logo's own.
    company_logo_label->hide();
    row_layout->addWidget(company_logo_label);

    company_label = new QLabel(company_row);
    // Without this QLabel would guess the format, and a company name holding something like <b>
    // would be rendered as markup.
    company_label->setTextFormat(Qt::PlainText);
    company_label->setStyleSheet(QStringLiteral("color: #2c3e50; font-size: %1px; font-weight: 600; padding: 0px;"
                                                " margin: 0px; text-decoration: none;")
                                     .arg(metrics.company_name_font_px));
    row_layout->addWidget(company_label);

    logout_btn = new QPushButton(QStringLiteral("🚪 Logout"), company_row);
    logout_btn->setCursor(Qt::PointingHandCursor);
    logout_btn->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-weight: bold; font-size: 11px; background-color: #e74c3c;"
        " padding: 6px 12px; border: none; border-radius: 3px; margin-left: 10px; }"
        "QPushButton:hover { background-color: #c0392b; }"));
    // Hidden until show_logout_for is called for a signed-in user.
    logout_btn->hide();
    connect(logout_btn, &QPushButton::clicked, this, &ShellHeader::logout_requested);
    row_layout->addWidget(logout_btn);
    return company_row;
}

void ShellHeader::set_demo_mode(bool demo_mode) { demo_banner->setVisible(demo_mode); }

// An error hides both labels, so nothing of a previously loaded company stays on screen. An empty
// name hides only the name: the logo is judged on its own.
void ShellHeader::load_company_name(DatabaseService& db)
{
    try {
        const branding::CompanyHeader header = branding::resolve_company_header(db);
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

// Changes the logo alone; an error hides it and leaves the name as it is.
void ShellHeader::load_company_logo(DatabaseService& db, const QString& logo_path)
{
    try {
        _show_company_logo(branding::resolve_company_logo(db, logo_path));
    } catch (const std::exception&) {
        company_logo_label->hide();
    }
}

// A logo of kind Hidden, or with a size of zero or less, hides the label whatever else it carries.
// The last branch handles the remaining kinds, which bring an image.
void ShellHeader::_show_company_logo(const branding::CompanyLogo& logo)
{
    using Kind = branding::CompanyLogo::Kind;
    if (logo.kind == Kind::Hidden || logo.size <= 0) {
        company_logo_label->hide();
        return;
    }
    // The label takes the full size and the image the part inside the padding: size 64 gives a 64
    // x 64 label and a 60 x 60 box. Sizes 1 to 4 would leave nothing, so the box is held at 1 px.
    company_logo_label->setFixedSize(logo.size, logo.size);
    if (logo.kind == Kind::WebPlaceholder) {
        company_logo_label->setPixmap(QPixmap());
        company_logo_label->setText(QStringLiteral("Logo"));
    } else {
        // Inside the label's 2 px padding.
        const int inner = std::max(1, logo.size - 4);
        // A QLabel holds either text or a pixmap, and setting one drops the other. The text is
        // therefore cleared first; done after setPixmap, it would wipe the logo.
        company_logo_label->setText(QString());
        company_logo_label->setPixmap(sharp_pixmap(logo.image, QSize(inner, inner)));
    }
    company_logo_label->setAlignment(Qt::AlignCenter);
    company_logo_label->show();
}

void ShellHeader::show_logout_for(const QString& user_name)
{
    logout_btn->setText(QStringLiteral("🚪 Logout (") + user_name + QStringLiteral(")"));
    logout_btn->show();
}

// Reads the button's own hidden flag, not isVisible, which would also be false while the window
// itself is not shown. ShellSession saves this value and gives it back through set_logout_hidden.
bool ShellHeader::is_logout_hidden() const { return logout_btn->isHidden(); }

void ShellHeader::set_logout_hidden(bool hidden) { logout_btn->setHidden(hidden); }
