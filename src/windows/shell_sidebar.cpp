/*
 * Builds the sidebar as one vertical stack of widgets and restyles its two branding blocks from
 * the database when asked. The constructor puts placeholder texts in those blocks, and the load
 * methods replace them later. Clicks leave as signals, so opening a page or switching mode is up
 * to the receiver, which calls back to mark, hide or show buttons. The page buttons live in a map
 * keyed by page id, which the lookup and visibility methods share. The mode button has no text
 * until set_mode is called.
 */
#include "windows/shell_sidebar.h"

#include "core/console.h"
#include "core/error_text.h"
#include "services/shell/branding.h"
#include "services/shell/startup_settings.h"
#include "storage/database.h"
#include "windows/shell_pixmaps.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// One page button. The table's order is the order of the buttons from top to bottom. The id is the
// key the rest of the class uses for the button, so it must be unique.
struct NavEntry {
    const char* page_id;
    // UTF-8 text, since the labels hold emoji. It has to be read with fromUtf8, while the plain
    // ASCII ids are read as Latin-1.
    const char* label;
};

// The settings button's label follows the mode; see settings_button_text.
const NavEntry kNavEntries[] = {
    {"dashboard", "📊 Dashboard"},
    {"settings", ""},
    {"banking", "🏦 Banking"},
    {"coa", "📋 Chart of Accounts"},
    {"journals", "📝 Journals"},
    {"sales", "💰 Sales Ledger"},
    {"purchase", "📦 Purchase Ledger"},
    {"inventory", "📦 Inventory Listing"},
    {"reports", "📈 Reports"},
    {"admin", "🛡️ Admin"},
    {"developer", "🔧 Developer"},
};

// The checked state, set by check_page, is what shows the current page: the hover colour plus a
// red bar on the left edge.
const char* const kSidebarButtonStyle =
    "QPushButton { color: white; font-weight: bold; font-size: 12px; text-align: left;"
    " background-color: #2c3e50; padding: 10px 12px; border: none; border-radius: 0px; }"
    "QPushButton:hover { background-color: #3498db; }"
    "QPushButton:checked { background-color: #3498db; border-left: 4px solid #e74c3c; }";

// Any mode other than demo gets the plain label, so an unknown mode reads as live. Both the
// constructor and set_mode go through here, which keeps the two texts the same.
QString settings_button_text(const QString& mode)
{
    return mode == app_mode::demo ? QStringLiteral("⚙️ Demo Settings") : QStringLiteral("⚙️ Settings");
}

// Drops the vertical bits, so that a label placed in the title layout is shifted only sideways.
// AlignCenter, for example, becomes AlignHCenter.
Qt::Alignment horizontal(Qt::Alignment alignment) { return alignment & Qt::AlignHorizontal_Mask; }

}  // namespace

// Adds the parts in the order they appear on screen, so moving a call moves its block.
ShellSidebar::ShellSidebar(const ChromeMetrics& metrics, bool developer_mode, const QString& mode, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    // Without this attribute a subclass of QWidget does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(metrics.sidebar_width);
    // The QLabel rule reaches the labels inside the blocks too, which is why they set a padding of
    // their own: 8 px on each side would squeeze the small texts and the icon.
    setStyleSheet(QStringLiteral("#sidebar { background-color: #1a252f; }"
                                 "QLabel { color: white; font-weight: bold; padding: 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _create_software_title(layout, metrics);
    _create_nav_buttons(layout, developer_mode, mode);
    // The stretch takes all the spare height. It keeps the page buttons at the top and pushes the
    // line, the developer block and the mode button to the bottom.
    layout->addStretch(1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: #2c3e50;"));
    layout->addWidget(line);
    _create_developer_branding(layout);
    _create_mode_button(layout, metrics);
}

// Makes the block with an icon and a name that load_software_branding fills in. Until then it
// shows a fixed name and no icon.
void ShellSidebar::_create_software_title(QVBoxLayout* layout, const ChromeMetrics& metrics)
{
    title_container = new QWidget(this);
    title_container->setObjectName(QStringLiteral("title_container"));
    title_container->setAttribute(Qt::WA_StyledBackground);
    title_container->setStyleSheet(
        QStringLiteral("#title_container { background-color: #141d26; border-bottom: 2px solid #2c3e50; }"));
    auto* title_layout = new QVBoxLayout(title_container);
    title_layout->setContentsMargins(10, 0, 10, 10);
    title_layout->setSpacing(4);
    title_layout->setAlignment(Qt::AlignCenter);
    software_icon_label = new QLabel(title_container);
    software_icon_label->setFixedSize(32, 32);
    software_icon_label->setStyleSheet(QStringLiteral("background: transparent; padding: 0px;"));
    software_icon_label->hide();
    title_layout->addWidget(software_icon_label, 0, Qt::AlignCenter);
    software_name_label = new QLabel(QStringLiteral("Bookkeeping"), title_container);
    // The name is later set from stored branding, so it is shown as typed even when it contains
    // markup.
    software_name_label->setTextFormat(Qt::PlainText);
    software_name_label->setOpenExternalLinks(false);
    software_name_label->setTextInteractionFlags(Qt::NoTextInteraction);
    software_name_label->setAlignment(Qt::AlignCenter);
    software_name_label->setStyleSheet(QStringLiteral("color: #95a5a6; font-size: %1px; font-weight: normal;"
                                                      " border: none; text-decoration: none;")
                                           .arg(metrics.software_name_font_px));
    title_layout->addWidget(software_name_label, 0, Qt::AlignCenter);
    layout->addWidget(title_container);
}

// Makes one button for each table entry and registers it under its page id. Both signals carry
// that id, so a receiver needs no access to the buttons themselves.
void ShellSidebar::_create_nav_buttons(QVBoxLayout* layout, bool developer_mode, const QString& mode)
{
    for (const NavEntry& entry : kNavEntries) {
        const QString page_id = QString::fromLatin1(entry.page_id);
        // Outside developer mode the button is not made at all, rather than hidden. Showing every
        // page button therefore cannot bring it up, and has_page_button answers false for it.
        if (page_id == QLatin1String("developer") && !developer_mode)
            continue;
        const QString label =
            page_id == QLatin1String("settings") ? settings_button_text(mode) : QString::fromUtf8(entry.label);
        auto* button = new QPushButton(label, this);
        // A click toggles the button by itself and no button group ties the buttons together.
        // Whoever handles page_requested must call check_page to get exactly the current page
        // marked.
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QString::fromLatin1(kSidebarButtonStyle));
        // Makes Qt report a right click through customContextMenuRequested, with the position in
        // the button's own coordinates. page_button_point turns that position into a screen point.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        // The id is captured by value because the loop variable is gone by the time a click comes.
        connect(button, &QPushButton::clicked, this, [this, page_id] { emit page_requested(page_id); });
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, page_id](const QPoint& position) { emit page_menu_requested(page_id, position); });
        nav_buttons.insert(page_id, button);
        layout->addWidget(button);
    }
}

// Makes the caption, logo and name with placeholder texts that load_developer_branding replaces.
// The logo and the name are plain labels that act as links.
void ShellSidebar::_create_developer_branding(QVBoxLayout* layout)
{
    developer_branding = new QWidget(this);
    developer_branding->setObjectName(QStringLiteral("developer_branding"));
    developer_branding->setAttribute(Qt::WA_StyledBackground);
    developer_branding->setStyleSheet(
        QStringLiteral("#developer_branding { background-color: #141d26; padding: 8px 10px; }"));
    auto* branding_layout = new QVBoxLayout(developer_branding);
    branding_layout->setContentsMargins(10, 6, 10, 6);
    branding_layout->setSpacing(6);
    auto* caption = new QLabel(QStringLiteral("Software Developed by"), developer_branding);
    caption->setStyleSheet(QStringLiteral("font-size: 9px; font-weight: 600; color: #95a5a6; padding: 0px;"));
    branding_layout->addWidget(caption);
    developer_logo = new QLabel(QStringLiteral("Logo"), developer_branding);
    developer_logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    developer_logo->setCursor(Qt::PointingHandCursor);
    developer_logo->setMinimumHeight(20);
    developer_logo->setStyleSheet(QStringLiteral(
        "QLabel { color: #95a5a6; font-size: 9px; font-weight: normal; background-color: #2c3e50;"
        " border-left: 1px solid #2c3e50; border-right: 1px solid #2c3e50; border-bottom: 1px solid #2c3e50;"
        " border-radius: 3px; padding: 4px 8px; }"
        "QLabel:hover { border-color: #3498db; background-color: #3498db; color: white; }"));
    // A QLabel has no clicked signal, so its mouse events are watched in eventFilter. The name
    // label below needs the same call.
    developer_logo->installEventFilter(this);
    branding_layout->addWidget(developer_logo);
    developer_name_label = new QLabel(QStringLiteral("Name (placeholder)"), developer_branding);
    developer_name_label->setTextFormat(Qt::PlainText);
    developer_name_label->setWordWrap(true);
    developer_name_label->setCursor(Qt::PointingHandCursor);
    developer_name_label->setStyleSheet(
        QStringLiteral("QLabel { font-size: 10px; font-weight: 600; color: #3498db; text-decoration: underline;"
                       " padding: 0px; }"
                       "QLabel:hover { color: #5dade2; }"));
    developer_name_label->installEventFilter(this);
    branding_layout->addWidget(developer_name_label);
    layout->addWidget(developer_branding);
}

void ShellSidebar::_create_mode_button(QVBoxLayout* layout, const ChromeMetrics& metrics)
{
    mode_btn = new QPushButton(this);
    mode_btn->setCursor(Qt::PointingHandCursor);
    mode_btn->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; font-size: %1px;"
                                           " text-align: left; background-color: #e74c3c; padding: 10px 12px;"
                                           " border: none; }"
                                           "QPushButton:hover { background-color: #c0392b; }")
                                .arg(metrics.mode_button_font_px));
    connect(mode_btn, &QPushButton::clicked, this, &ShellSidebar::mode_switch_requested);
    layout->addWidget(mode_btn);
}

// Turns a left button release on the logo or the name into developer_website_requested and
// consumes the event. Everything else goes on to the base class. The event type is tested before
// the cast, because only a mouse event may be cast to QMouseEvent.
bool ShellSidebar::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == developer_logo || watched == developer_name_label) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit developer_website_requested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The mode button names the mode a click leads to, not the current one: in demo it offers live,
// and in any other mode it offers demo.
void ShellSidebar::set_mode(const QString& mode)
{
    mode_btn->setText(mode == app_mode::demo ? QStringLiteral("🔄 Switch to Live Mode")
                                             : QStringLiteral("🔄 Switch to Demo Mode"));
    if (QPushButton* settings_button = nav_buttons.value(QStringLiteral("settings")))
        settings_button->setText(settings_button_text(mode));
}

// The ids come out in the map's sorted order, not in screen order: "admin" is first although its
// button stands near the bottom.
QStringList ShellSidebar::page_ids() const { return nav_buttons.keys(); }

bool ShellSidebar::has_page_button(const QString& page_id) const { return nav_buttons.contains(page_id); }

// Sets every button, not just the new one, so a mark left by a click is cleared as well.
// setChecked does not emit clicked, so no page request comes back from here.
void ShellSidebar::check_page(const QString& page_id)
{
    for (auto it = nav_buttons.cbegin(); it != nav_buttons.cend(); ++it)
        it.value()->setChecked(it.key() == page_id);
}

// An unknown id finds no button and nothing happens. This lets a caller name the developer page
// without asking whether it exists.
void ShellSidebar::set_page_button_visible(const QString& page_id, bool visible)
{
    if (QPushButton* button = nav_buttons.value(page_id))
        button->setVisible(visible);
}

// Showing all includes the admin button, so a caller that hides it for some users has to do so
// after this call.
void ShellSidebar::set_every_page_button_visible(bool visible)
{
    for (QPushButton* button : nav_buttons)
        button->setVisible(visible);
}

QMap<QString, bool> ShellSidebar::page_buttons_hidden() const
{
    QMap<QString, bool> hidden;
    // Reads isHidden rather than the opposite of isVisible: a button also counts as not visible
    // while its window is closed, and restoring from that would hide it for good.
    for (auto it = nav_buttons.cbegin(); it != nav_buttons.cend(); ++it)
        hidden.insert(it.key(), it.value()->isHidden());
    return hidden;
}

// Goes through the saved map, so buttons missing from it keep their state and saved ids without a
// button are skipped.
void ShellSidebar::set_page_buttons_hidden(const QMap<QString, bool>& hidden)
{
    for (auto it = hidden.cbegin(); it != hidden.cend(); ++it) {
        if (QPushButton* button = nav_buttons.value(it.key()))
            button->setHidden(it.value());
    }
}

std::optional<QPoint> ShellSidebar::page_button_point(const QString& page_id, const QPoint& position) const
{
    const QPushButton* button = nav_buttons.value(page_id);
    if (!button)
        return std::nullopt;
    return button->mapToGlobal(position);
}

// Reads the settings, works out the branding for the width of the screen and applies it piece by
// piece: block, name, icon, then window title. It can be called again after a change, since each
// piece is set or hidden afresh.
void ShellSidebar::load_software_branding(DatabaseService& db)
{
    try {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen the layout is worked out for a width of 1280.
        const int screen_width = screen ? screen->geometry().width() : 1280;
        const branding::SoftwareBranding brand =
            branding::resolve_software_branding(branding::read_software_branding_sources(db), screen_width);

        title_container->setStyleSheet(
            QStringLiteral("#title_container { background-color: %1; border-bottom: %2; }")
                .arg(brand.top_bar_color,
                     brand.show_border ? QStringLiteral("1px solid #34495e") : QStringLiteral("none")));
        if (auto* layout = qobject_cast<QVBoxLayout*>(title_container->layout())) {
            // A negative top padding counts as 0, while the other three margins stay at 10 as in
            // the constructor.
            layout->setContentsMargins(10, std::max(0, brand.top_padding), 10, 10);
            layout->setSpacing(brand.spacing);
            layout->setAlignment(brand.block_alignment);
            // This places the label within the block. The alignment set on the label itself
            // further down places the text inside the label.
            layout->setAlignment(software_name_label, horizontal(brand.name_alignment));
            layout->setAlignment(software_icon_label, horizontal(brand.icon_alignment));
        }
        title_container->setMinimumHeight(brand.minimum_height);

        // An empty name hides the label, so that it takes no room in the block. The other branch
        // has to show it again after an earlier load hid it.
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
            // The label is 4 px larger each way than the box for the picture: an icon size of 48
            // gives a 52 by 52 label.
            software_icon_label->setFixedSize(brand.icon_size + 4, brand.icon_size + 4);
            software_icon_label->setPixmap(sharp_pixmap(brand.icon, QSize(brand.icon_size, brand.icon_size)));
            software_icon_label->setAlignment(brand.icon_alignment);
            software_icon_label->show();
        }

        // The title bar carries the same branding as the title block.
        try {
            // Has its own try, so a title that cannot be read leaves the branding applied above in
            // place and is not reported as a branding error.
            window()->setWindowTitle(window_title_from_setting(db.get_app_setting(QStringLiteral("app_title"))));
        } catch (const std::exception&) {
            // The title stays as it was.
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading software branding: ") + error_text(error));
    }
}

// Applies the developer's colours, address, name and logo. The address is kept for
// open_developer_website, so a later click need not read it again.
void ShellSidebar::load_developer_branding(DatabaseService& db)
{
    try {
        const branding::DeveloperBranding brand = branding::resolve_developer_branding(db);
        developer_branding->setStyleSheet(
            QStringLiteral("#developer_branding { background-color: %1; padding: 8px 10px; border: none; }")
                .arg(brand.background_color));
        developer_website_url_ = brand.website;
        // Brings the block back after an earlier load failed and hid it.
        developer_branding->show();

        // A tooltip that looks like markup is taken as rich text: the stored address is shown as typed.
        QString tooltip = brand.tooltip();
        if (Qt::mightBeRichText(tooltip))
            tooltip = Qt::convertFromPlainText(tooltip, Qt::WhiteSpaceNoWrap);
        // Without a name the placeholder returns and loses its tooltip, but the logo still gets
        // the tooltip below.
        if (brand.name.isEmpty()) {
            developer_name_label->setText(QStringLiteral("Name (placeholder)"));
            developer_name_label->setToolTip(QString());
        } else {
            developer_name_label->setText(brand.name);
            developer_name_label->setToolTip(tooltip);
        }
        _show_developer_logo(brand.logo, brand.logo_background_color);
        developer_logo->setToolTip(tooltip);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading developer branding: ") + error_text(error));
        developer_branding->hide();
    }
}

// Switches the logo label between a picture and the word "Logo". Both branches set content, height
// and style, so nothing from the previous state is left over.
void ShellSidebar::_show_developer_logo(const QImage& logo, const QString& background_color)
{
    const QString frame = QStringLiteral("background-color: %1; border-top: none;"
                                         " border-left: 1px solid #34495e; border-right: 1px solid #34495e;"
                                         " border-bottom: 1px solid #34495e; border-radius: 3px;")
                              .arg(background_color);
    if (!logo.isNull()) {
        // Within 200 by 50 px, and never wider than the sidebar leaves room for (its margins,
        // the label's padding and borders).
        const int room = width() - 26;
        // The 26 px are 20 for the block's side margins, 4 for the label's padding and 2 for its
        // borders. A sidebar of 220 px leaves 194, so the box is 194 by 50; one of 240 leaves 214,
        // which is capped at 200. The lower bound of 1 keeps the box from becoming empty in a very
        // narrow sidebar.
        const QPixmap pixmap = sharp_pixmap(logo, QSize(std::min(200, std::max(1, room)), 50));
        developer_logo->setText(QString());
        developer_logo->setPixmap(pixmap);
        // The picture plus the label's padding and bottom border, so none of it is cut off.
        developer_logo->setFixedHeight(logical_size(pixmap).height() + 5);
        // The padding of 2 px above and below and the 1 px bottom border make up the 5 px added to
        // the height: a picture 50 px high gives a label of 55. Changing either here means
        // changing that sum.
        developer_logo->setStyleSheet(QStringLiteral("QLabel { ") + frame +
                                      QStringLiteral(" padding: 2px; } QLabel:hover { border-color: #3498db; }"));
    } else {
        // A QLabel holds either a picture or a text, so the picture is cleared before the text is
        // set; the other way round would wipe the text.
        developer_logo->setPixmap(QPixmap());
        developer_logo->setText(QStringLiteral("Logo"));
        developer_logo->setFixedHeight(20);
        developer_logo->setStyleSheet(
            QStringLiteral("QLabel { color: #95a5a6; font-size: 9px; ") + frame +
            QStringLiteral(" padding: 4px 8px; min-height: 20px; }"
                           " QLabel:hover { background-color: #3498db; border-color: #3498db; color: white; }"));
    }
}

// Takes the address from the last branding load and asks the database only when that one is blank.
// Blank in both places ends quietly, while an address that gives an empty URL is reported on the
// console and not opened.
void ShellSidebar::open_developer_website(DatabaseService& db)
{
    try {
        QString address = developer_website_url_;
        if (address.trimmed().isEmpty())
            address = db.get_app_setting(QStringLiteral("developer_website"));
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
