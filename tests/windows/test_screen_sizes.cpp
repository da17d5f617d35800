// The pages and dialogs a bookkeeper works in, opened on the demo book as on a 1280x800 laptop
// screen (the main window at the size it opens with there) and on a 1024x700 one (maximised, as
// such a small screen is used): every column title whole and in sight, every row's buttons whole
// and in sight, and every dialog within the screen with nothing squeezed. Geometry is compared
// with each widget's own needs, never with pixel sizes.
#include "installation/database_opener.h"
#include "services/demo_data/demo_book.h"
#include "storage/database.h"
#include "support/admin_page_driver.h"
#include "support/banking_page_driver.h"
#include "support/chart_of_accounts_driver.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/modal_dialogs.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/table_cells.h"
#include "support/line_grid_driver.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/fitted_line_edit.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/screen_fit.h"
#include "windows/banking/bank_account_card.h"
#include "windows/banking/banking_page.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/main_window.h"
#include "windows/purchase_ledger/bill_dialog.h"
#include "windows/purchase_ledger/debit_note_dialog.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/purchase_ledger/purchase_order_dialog.h"
#include "windows/sales_ledger/credit_note_dialog.h"
#include "windows/sales_ledger/estimate_dialog.h"
#include "windows/sales_ledger/invoice_dialog.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testing_support::drive;
using testing_support::LineGridDriver;
using testing_support::ScriptedUserInteraction;

namespace {

struct Screen {
    const char* name;
    QRect area;
    bool maximised;
};
const Screen kScreens[] = {{"1280x800", QRect(0, 0, 1280, 800), false}, {"1024x700", QRect(0, 0, 1024, 700), true}};

QString title_of(const QTableView* table, int column)
{
    return table->model()->headerData(column, Qt::Horizontal).toString();
}

// Each column's width and its title's need, for a failure to show where the room went.
std::string column_widths(const QTableView* table)
{
    const QHeaderView* header = table->horizontalHeader();
    QString widths = QStringLiteral("room %1:").arg(table->viewport()->width());
    for (int column = 0; column < header->count(); ++column)
        widths += QStringLiteral(" %1 %2/%3")
                      .arg(title_of(table, column))
                      .arg(header->sectionSize(column))
                      .arg(testing_support::title_width(table, column));
    return widths.toStdString();
}

// Every titled column of a shown table wide enough for its title, and all of it inside the
// viewport; a list numbered by "S/No" shows no second row number beside it.
void expect_columns_in_sight(const QTableView* table)
{
    const QHeaderView* header = table->horizontalHeader();
    const int room = table->viewport()->width();
    SCOPED_TRACE(column_widths(table));
    for (int column = 0; column < header->count(); ++column) {
        const QString title = title_of(table, column);
        if (header->isSectionHidden(column) || title.isEmpty())
            continue;
        SCOPED_TRACE(title.toStdString());
        EXPECT_GE(header->sectionSize(column), testing_support::title_width(table, column));
        EXPECT_GE(header->sectionViewportPosition(column), 0);
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), room);
        if (title == QLatin1String("S/No")) {
            EXPECT_FALSE(table->verticalHeader()->isVisible());
        }
    }
}

// The buttons of the rows in view whole and inside the viewport: buttons put in the cells, and
// those an actions delegate draws.
void expect_row_buttons_in_sight(const QTableView* table)
{
    const QRect viewport = table->viewport()->rect();
    for (const QPushButton* button : table->viewport()->findChildren<QPushButton*>()) {
        const QRect at(button->mapTo(table->viewport(), QPoint(0, 0)), button->size());
        if (!button->isVisible() || !at.intersects(viewport) || button->text().isEmpty())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->width(), button->minimumSizeHint().width());
        EXPECT_GE(at.left(), 0);
        EXPECT_LE(at.right(), viewport.right());
    }
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        const auto* actions = qobject_cast<ActionButtonsDelegate*>(table->itemDelegateForColumn(column));
        if (!actions || table->model()->rowCount() == 0)
            continue;
        const QModelIndex first = table->model()->index(0, column);
        const QRect cell = table->visualRect(first);
        for (int button = 0; button < actions->button_count(); ++button) {
            if (!ActionButtonsDelegate::is_visible(first, button))
                continue;
            const QRect drawn = actions->button_rect(cell, button, first);
            SCOPED_TRACE(title_of(table, column).toStdString() + " button " + std::to_string(button));
            EXPECT_LE(drawn.right(), cell.right());
            EXPECT_LE(drawn.right(), viewport.right());
        }
    }
}

void expect_tables_in_sight(QWidget* page)
{
    int shown = 0;
    for (const QTableView* table : page->findChildren<QTableView*>()) {
        if (!table->isVisible() || !table->model())
            continue;
        ++shown;
        SCOPED_TRACE(table->objectName().toStdString() + " " + title_of(table, 1).toStdString());
        expect_columns_in_sight(table);
        expect_row_buttons_in_sight(table);
    }
    EXPECT_GT(shown, 0);
}

// A grid cell shows its value whole: a field its text (or its prompt while empty), a list the
// entry it shows, anything else at least its size hint.
void expect_cell_shows_whole(QWidget* cell)
{
    if (auto* combo = qobject_cast<QComboBox*>(cell)) {
        SCOPED_TRACE(combo->currentText().toStdString());
        if (QLineEdit* field = combo->lineEdit()) {
            EXPECT_GE(field->width(), line_edit_width_for(field, combo->currentText()));
            return;
        }
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        EXPECT_GE(text.width(), combo->fontMetrics().horizontalAdvance(combo->currentText()));
        return;
    }
    if (auto* field = qobject_cast<QLineEdit*>(cell)) {
        const QString shown = field->text().isEmpty() ? field->placeholderText() : field->text();
        SCOPED_TRACE(shown.toStdString());
        EXPECT_GE(field->width(), line_edit_width_for(field, shown));
        return;
    }
    EXPECT_GE(cell->width(), cell->sizeHint().width());
}

// Each cell widget of a grid's row inside its own column's section, so that no cell is painted
// over its neighbour's.
void expect_cells_inside_their_columns(const QTableWidget* grid, int row)
{
    const QHeaderView* header = grid->horizontalHeader();
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QWidget* cell = grid->cellWidget(row, column);
        if (!cell)
            continue;
        SCOPED_TRACE(title_of(grid, column).toStdString());
        const int left = header->sectionViewportPosition(column);
        EXPECT_GE(cell->x(), left);
        EXPECT_LE(cell->x() + cell->width(), left + header->sectionSize(column));
    }
}

// A dialog inside the screen's area, at least as large as its contents need.
void expect_dialog_fits(const QWidget* dialog, const QRect& area)
{
    EXPECT_TRUE(area.contains(dialog->frameGeometry())) << dialog->windowTitle().toStdString();
    if (const QLayout* layout = dialog->layout()) {
        EXPECT_GE(dialog->width(), layout->minimumSize().width()) << dialog->windowTitle().toStdString();
        EXPECT_GE(dialog->height(), layout->minimumSize().height()) << dialog->windowTitle().toStdString();
    }
}

// The part of `widget` its window shows: its own rectangle cut by each parent's, in the window's
// coordinates (a scroll area's viewport clips what lies past it).
QRect shown_part(const QWidget* widget)
{
    QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(parent->window(), QPoint(0, 0)), parent->size());
    return shown & widget->window()->rect();
}

// The whole of `widget` in the part of the window shown, or brought there by the scroll area it
// lies in, whose scroll bar is then on show.
void expect_reachable(QWidget* widget)
{
    const auto whole = [widget] {
        return shown_part(widget) == QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    };
    if (whole())
        return;
    QScrollArea* area = nullptr;
    for (QWidget* parent = widget->parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QScrollArea*>(parent);
    ASSERT_NE(area, nullptr) << "cut, and nothing scrolls to it";
    EXPECT_TRUE(area->verticalScrollBar()->isVisible() || area->horizontalScrollBar()->isVisible());
    area->ensureWidgetVisible(widget, 0, 0);
    QApplication::processEvents();
    EXPECT_TRUE(whole());
}

// Every word-wrapped label as tall as its text needs at its width.
void expect_labels_whole(const QWidget* widget)
{
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->wordWrap())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

// Makes current, one level after another, the tab of each title in the page's shown tab widgets.
void show_tabs(QWidget* page, const QStringList& titles)
{
    for (const QString& title : titles) {
        bool found = false;
        for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible())
                continue;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (tabs->tabText(tab) == title) {
                    tabs->setCurrentIndex(tab);
                    found = true;
                }
            }
        }
        ASSERT_TRUE(found) << title.toStdString();
        QApplication::processEvents();
    }
}

// Shows the page of the id and, one level after another, its tabs of these titles.
BasePage* show_list(MainWindow& window, const char* page_id, const QStringList& tabs)
{
    window.show_page(QString::fromLatin1(page_id));
    auto* page = window.pages.get<BasePage>(QString::fromLatin1(page_id));
    if (page)
        show_tabs(page, tabs);
    QApplication::processEvents();
    return page;
}

class ScreenSizesTest : public ::testing::Test {
protected:
    // One demo book for the suite, copied into each test's own data folder.
    static void SetUpTestSuite()
    {
        books = new QTemporaryDir;
        book_made = demo_book::make_demo_book(book_path(), 7, QDate::currentDate());
    }
    static void TearDownTestSuite()
    {
        delete books;
        books = nullptr;
    }
    static QString book_path() { return books->filePath(QStringLiteral("demo.db")); }

    void SetUp() override
    {
        ASSERT_TRUE(book_made.ok) << book_made.error.toStdString();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(home.demo_db_path()).path()));
        ASSERT_TRUE(QFile::copy(book_path(), home.demo_db_path()));
        // The font a Linux desktop gives the program (Qt's generic theme: Sans Serif, 9 pt); the
        // offscreen platform has no theme and would draw every text a third larger.
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
        screen_fit.reset(install_screen_fit(*QCoreApplication::instance()));
        ui.otherwise_go_ahead(outputs.path());
    }

    void TearDown() override
    {
        // A zoom's sheet is the application's, not the window's.
        qApp->setStyleSheet(QString());
        set_screen_area_for_tests(QRect());
        QApplication::setFont(platform_font);
    }

    // The main window as it opens on `screen`, shown.
    std::unique_ptr<MainWindow> open_window(const Screen& screen)
    {
        set_screen_area_for_tests(screen.area);
        auto window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
        if (screen.maximised) {
            // The whole area, the window's frame included.
            const QRect frame = window->frameGeometry();
            const QRect inner = window->geometry();
            window->setGeometry(screen.area.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                                     inner.right() - frame.right(), inner.bottom() - frame.bottom()));
            QApplication::processEvents();
        }
        return window;
    }

    static QTemporaryDir* books;
    static demo_book::DemoBookResult book_made;
    const QFont platform_font = QApplication::font();
    testing_support::ScopedDataHome home;
    QTemporaryDir outputs;
    ScriptedUserInteraction ui;
    std::unique_ptr<QObject> screen_fit;
};

QTemporaryDir* ScreenSizesTest::books = nullptr;
demo_book::DemoBookResult ScreenSizesTest::book_made;

TEST_F(ScreenSizesTest, ListsShowEveryTitleAndTheirButtonsWhole)
{
    const struct {
        const char* page;
        QStringList tabs;  // the tab, then the tab within it; none: the page itself
    } lists[] = {
        {"coa", {}},
        {"sales", {"Customers"}},
        {"sales", {"Invoices"}},
        {"sales", {"Estimates"}},
        {"sales", {"Reports", "Aging Debtors"}},
        {"sales", {"Reports", "Historic Debtors"}},
        {"purchase", {"Suppliers"}},
        {"purchase", {"Bills"}},
        {"purchase", {"Purchase Orders"}},
        {"purchase", {"Debit Notes"}},
        {"purchase", {"Reports", "Aging Creditors"}},
        {"purchase", {"Reports", "Historic Creditors"}},
        {"inventory", {"Products"}},
        {"inventory", {"Services"}},
        {"banking", {}},
    };
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const std::unique_ptr<MainWindow> window = open_window(screen);
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(screen.area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        for (const auto& list : lists) {
            SCOPED_TRACE(std::string(list.page) + " " + list.tabs.join(QLatin1Char('/')).toStdString());
            BasePage* page = show_list(*window, list.page, list.tabs);
            ASSERT_NE(page, nullptr);
            if (auto* chart = qobject_cast<ChartOfAccountsPage*>(page)) {
                for (QListWidget* categories : {drive(*chart).pl_list(), drive(*chart).bs_list()})
                    expect_reachable(categories);
            }
            if (auto* banking = qobject_cast<BankingPage*>(page)) {
                const testing_support::BankingPageDriver widgets(*banking);
                ASSERT_FALSE(widgets.account_cards().isEmpty());
                for (const ClickableCard* card : widgets.account_cards())
                    expect_labels_whole(card);
                banking->select_account(widgets.account_cards().first()->account_id());
            }
            QApplication::processEvents();
            expect_tables_in_sight(page);
        }
    }
}

// A text as a column cut to its lead shows it: up to what it adds in brackets or after an arrow,
// an e-mail address to its "@", a code to eight letters of its name, then an ellipsis.
QString lead_of(const QString& text)
{
    int end = text.size();
    for (const QString& mark : {QStringLiteral(" ("), QStringLiteral(" ["), QStringLiteral(" ← "), QStringLiteral(" → ")}) {
        const int at = text.indexOf(mark);
        if (at > 0)
            end = std::min(end, at);
    }
    // An e-mail address up to its "@"; a one-word code and eight letters of its name.
    if (text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char(' ')))
        end = std::min(end, int(text.indexOf(QLatin1Char('@'))) + 1);
    const int dash = text.indexOf(QLatin1String(" - "));
    if (dash > 0 && !text.left(dash).contains(QLatin1Char(' ')))
        end = std::min(end, dash + 3 + 8);
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return end < text.size() ? text.left(end) + QChar(0x2026) : text;
}

// What a column needs to show each of its rows' texts as `shown` turns them, with the text that
// needs the most.
std::pair<int, QString> widest_need(const QTableView* table, int column,
                                    const std::function<QString(const QString&)>& shown)
{
    std::pair<int, QString> widest{0, QString()};
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex cell = table->model()->index(row, column);
        const QString text = cell.data().toString();
        const int need = testing_support::cell_text_width(table, cell, shown(text));
        if (need > widest.first)
            widest = {need, text};
    }
    return widest;
}

// A list whose columns are fitted to the room it has, and what it keeps whole.
struct FittedList {
    const char* page;
    QStringList tabs;
    QStringList whole;  // the titles of the columns that read whole
    QStringList leads;  // the titles of the columns whose texts read whole up to what they add
    QString name;       // the title of the column that gives way last
    // The title of a column whose texts read at least as far as their first `letters` letters.
    QString opening = QString();
    int letters = 0;
};

// The table of the list shown on `page`; on the banking page, the register of its first account.
const QTableView* shown_list_table(BasePage* page)
{
    if (auto* banking = qobject_cast<BankingPage*>(page)) {
        const testing_support::BankingPageDriver widgets(*banking);
        if (widgets.account_cards().isEmpty())
            return nullptr;
        if (banking->selected_account_id != widgets.account_cards().first()->account_id())
            banking->select_account(widgets.account_cards().first()->account_id());
        QApplication::processEvents();
        return widgets.transactions_table();
    }
    const QTableView* table = nullptr;
    for (const QTableView* shown : page->findChildren<QTableView*>()) {
        if (shown->isVisible() && shown->model())
            table = shown;
    }
    return table;
}

// The columns of a list as they are fitted, read with the view's own font: the columns of
// `list.whole` show every row's text whole and those of `list.leads` up to what they add; the last
// column ends inside the viewport and no column of buttons is wider than its rows' buttons (or
// its title) need. The name gives way last: it is cut only with every other column at its own
// need and all the room left over its, and never while `names_whole`.
void expect_list_fitted(const QTableView* table, const FittedList& list, bool names_whole)
{
    const auto as_is = [](const QString& text) { return text; };
    const QAbstractItemModel* model = table->model();
    ASSERT_GT(model->rowCount(), 0);
    SCOPED_TRACE(column_widths(table));
    const QHeaderView* header = table->horizontalHeader();
    // QTableView hides the public measure of QAbstractItemView.
    const QAbstractItemView* view = table;
    int last = -1;
    bool name_cut = false;
    bool others_at_their_need = true;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        last = column;
        const QString title = title_of(table, column);
        SCOPED_TRACE(title.toStdString());
        if (list.whole.contains(title)) {
            const std::pair<int, QString> widest = widest_need(table, column, as_is);
            EXPECT_GE(table->columnWidth(column), widest.first) << widest.second.toStdString();
        }
        if (title == list.opening) {
            const auto opening = [&list](const QString& text) {
                return text.size() > list.letters ? text.left(list.letters) + QChar(0x2026) : text;
            };
            const std::pair<int, QString> widest = widest_need(table, column, opening);
            EXPECT_GE(table->columnWidth(column), widest.first) << widest.second.toStdString();
        }
        if (list.leads.contains(title)) {
            // A wrapping cell cuts its text at the last whole word that fits, its lead with it.
            EXPECT_FALSE(table->wordWrap());
            const std::pair<int, QString> widest = widest_need(table, column, lead_of);
            EXPECT_GE(table->columnWidth(column), widest.first) << widest.second.toStdString();
        }
        if (title == list.name) {
            const std::pair<int, QString> widest = widest_need(table, column, as_is);
            name_cut = table->columnWidth(column) < widest.first;
            if (names_whole) {
                EXPECT_FALSE(name_cut) << widest.second.toStdString();
            }
        } else if (header->sectionResizeMode(column) != QHeaderView::Fixed) {
            const int need = std::max(view->sizeHintForColumn(column), testing_support::title_width(table, column));
            others_at_their_need = others_at_their_need && table->columnWidth(column) <= need;
        }
        const auto* actions = qobject_cast<ActionButtonsDelegate*>(table->itemDelegateForColumn(column));
        if (!actions)
            continue;
        // The room each row's buttons take, with the margin kept before the first on either side,
        // and the grid line.
        int needed = testing_support::title_width(table, column);
        const QRect cell(0, 0, table->columnWidth(column), table->rowHeight(0));
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            int start = -1;
            int end = 0;
            for (int button = 0; button < actions->button_count(); ++button) {
                if (!ActionButtonsDelegate::is_visible(index, button))
                    continue;
                const QRect drawn = actions->button_rect(cell, button, index);
                start = start < 0 ? drawn.left() : start;
                end = std::max(end, drawn.right() + 1);
            }
            if (start >= 0)
                needed = std::max(needed, end + start + (table->showGrid() ? 1 : 0));
        }
        EXPECT_LE(table->columnWidth(column), needed);
    }
    ASSERT_GE(last, 0);
    const int right = header->sectionViewportPosition(last) + header->sectionSize(last);
    EXPECT_LE(right, table->viewport()->width());
    if (name_cut) {
        SCOPED_TRACE(list.name.toStdString() + " cut");
        EXPECT_TRUE(others_at_their_need);
        EXPECT_EQ(right, table->viewport()->width());
    }
}

// Where the room runs short the columns that give way are the ones a list can spare: at 1024x768
// (maximised) and at 1280x800 the chart's account names and types and the invoices', credit and
// debit notes' statuses read whole, an invoice number at least up to its last digit (its currency
// code may go: the amounts' sign says it too), the other lists' statuses up to what they add (an
// overdue mark, the document an estimate or order became). The customers' and suppliers'
// contacts read whole and their e-mail addresses at least up to the "@" (their buttons stacked
// in two rows where the room is short); their names read whole at 1280x800 and take what is
// left at 1024x768. The bank register ends inside its viewport, its clip column taking no room
// while no line has a file, each nominal showing its code and the start of its name and each
// description its first twenty letters at the least.
TEST_F(ScreenSizesTest, ListsKeepTheirNamesAndStatusesWhole)
{
    const Screen screens[] = {{"1024x768", QRect(0, 0, 1024, 768), true}, kScreens[0]};
    const FittedList lists[] = {
        {"coa", {}, {"Name", "Type"}, {}, {}},
        {"sales", {"Customers"}, {"Contact"}, {"Email"}, "Name"},
        {"sales", {"Invoices"}, {"Status"}, {"Invoice #"}, "Customer"},
        {"sales", {"Estimates"}, {}, {"Status"}, "Customer"},
        {"sales", {"Credit Notes"}, {"Status"}, {}, "Customer"},
        {"purchase", {"Suppliers"}, {"Contact"}, {"Email"}, "Name"},
        {"purchase", {"Bills"}, {}, {"Status"}, "Supplier"},
        {"purchase", {"Purchase Orders"}, {}, {"Status"}, "Supplier"},
        {"purchase", {"Debit Notes"}, {"Status"}, {}, "Supplier"},
        {"inventory", {"Products"}, {}, {}, {}},
        {"banking", {}, {}, {"Nominal"}, {}, "Description", 20},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const std::unique_ptr<MainWindow> window = open_window(screen);
        for (const FittedList& list : lists) {
            SCOPED_TRACE(std::string(list.page) + " " + list.tabs.join(QLatin1Char('/')).toStdString());
            BasePage* page = show_list(*window, list.page, list.tabs);
            ASSERT_NE(page, nullptr);
            const QTableView* table = shown_list_table(page);
            ASSERT_NE(table, nullptr);
            expect_list_fitted(table, list, screen.area.width() >= 1280);
        }
    }
}

// A zoom sets every text larger or smaller: the list on show is fitted again at once, to the
// widths the showing of its tab gives it in the new size, not left as it was beside room to spare
// or cut.
TEST_F(ScreenSizesTest, AZoomFitsTheListShownAgain)
{
    const Screen screen{"1024x768", QRect(0, 0, 1024, 768), true};
    const struct {
        const char* page;
        QStringList tabs;
        QStringList elsewhere;  // another tab of the page, shown before this one again
    } lists[] = {
        {"sales", {"Invoices"}, {"Customers"}},
        {"sales", {"Customers"}, {"Invoices"}},
        {"purchase", {"Bills"}, {"Suppliers"}},
    };
    const auto widths = [](const QTableView* table) {
        QVector<int> all;
        for (int column = 0; column < table->horizontalHeader()->count(); ++column)
            all << table->columnWidth(column);
        return all;
    };
    const struct {
        const char* name;
        void (MainWindow::*step)();
    } zooms[] = {{"zoomed in", &MainWindow::zoom_in}, {"zoomed out", &MainWindow::zoom_out}};
    for (const auto& zoom : zooms) {
        for (const auto& list : lists) {
            SCOPED_TRACE(std::string(zoom.name) + " " + list.page + " " + list.tabs.join(QLatin1Char('/')).toStdString());
            const std::unique_ptr<MainWindow> window = open_window(screen);
            BasePage* page = show_list(*window, list.page, list.tabs);
            ASSERT_NE(page, nullptr);
            const QTableView* table = shown_list_table(page);
            ASSERT_NE(table, nullptr);
            const QVector<int> before = widths(table);
            (window.get()->*zoom.step)();
            (window.get()->*zoom.step)();
            QApplication::processEvents();
            const QVector<int> zoomed = widths(table);
            EXPECT_NE(zoomed, before) << "the zoom changed nothing";
            show_tabs(page, list.elsewhere);
            show_tabs(page, list.tabs);
            SCOPED_TRACE(column_widths(table));
            EXPECT_EQ(zoomed, widths(table)) << "the showing of the tab fitted it otherwise";
            qApp->setStyleSheet(QString());
        }
    }
}

// Every tab of the admin page can be reached: its title lies in the part of the window shown, or
// the tab bar's scroll arrows do and clicking them brings it there; and each tab shows its texts
// whole.
TEST_F(ScreenSizesTest, EveryAdminTabCanBeReached)
{
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const std::unique_ptr<MainWindow> window = open_window(screen);
        window->show_page(QStringLiteral("admin"));
        auto* admin = window->pages.get<AdminPage>(QStringLiteral("admin"));
        ASSERT_NE(admin, nullptr);
        QTabWidget* tabs = drive(*admin).tabs();
        QTabBar* bar = tabs->tabBar();
        QApplication::processEvents();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            SCOPED_TRACE(tabs->tabText(tab).toStdString());
            const auto title_shown = [&] {
                const QRect title(bar->mapTo(window.get(), bar->tabRect(tab).topLeft()), bar->tabRect(tab).size());
                return shown_part(bar).contains(title);
            };
            for (int click = 0; click < tabs->count() && !title_shown(); ++click) {
                const QRect title(bar->mapTo(window.get(), bar->tabRect(tab).topLeft()), bar->tabRect(tab).size());
                const bool rightwards = title.right() > shown_part(bar).right();
                auto* arrow = bar->findChild<QToolButton*>(rightwards ? QStringLiteral("ScrollRightButton")
                                                                      : QStringLiteral("ScrollLeftButton"));
                ASSERT_NE(arrow, nullptr);
                ASSERT_TRUE(arrow->isVisible());
                ASSERT_TRUE(shown_part(arrow) == QRect(arrow->mapTo(window.get(), QPoint(0, 0)), arrow->size()))
                    << "the tab bar's arrow lies outside the window";
                QTest::mouseClick(arrow, Qt::LeftButton);
                QApplication::processEvents();
            }
            EXPECT_TRUE(title_shown());
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            EXPECT_TRUE(title_shown());
            expect_labels_whole(tabs->widget(tab));
        }
    }
}

// The one line grid of both ledgers opens every dialog wide enough for each column's title and
// widest value: the prompts, "Quantity", a stored seven-digit total and a long description, as
// far as the screen allows.
TEST_F(ScreenSizesTest, DocumentDialogsOpenWithEveryColumnWhole)
{
    const std::shared_ptr<DatabaseService> db = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
    const QString long_description = QStringLiteral("Quarterly maintenance of the kitchen units");
    const auto stored_line = [&] {
        LineGrid::StoredLine line;
        line.description = long_description;
        line.quantity = 1;
        line.unit_price = 1234567.0;
        return line;
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<LineGridDocumentDialog>()> open;
        bool stored;  // a line with a seven-digit total and a long description put in
    } dialogs[] = {
        {"invoice", [&] { return std::make_unique<InvoiceDialog>(*db, nullptr, std::nullopt, QStringLiteral("admin")); },
         false},
        {"invoice with a line", [&] {
             return std::make_unique<InvoiceDialog>(*db, nullptr, std::nullopt, QStringLiteral("admin"));
         }, true},
        {"bill", [&] { return std::make_unique<BillDialog>(*db, std::nullopt, Records(), QStringLiteral("admin")); },
         false},
        {"bill with a line", [&] {
             return std::make_unique<BillDialog>(*db, std::nullopt, Records(), QStringLiteral("admin"));
         }, true},
        {"estimate", [&] { return std::make_unique<EstimateDialog>(*db, std::nullopt); }, false},
        {"credit note",
         [&] { return std::make_unique<CreditNoteDialog>(*db, std::nullopt, std::nullopt, QStringLiteral("admin")); },
         false},
        {"purchase order", [&] { return std::make_unique<PurchaseOrderDialog>(*db, std::nullopt); }, false},
        {"debit note", [&] { return std::make_unique<DebitNoteDialog>(*db, std::nullopt, std::nullopt); }, false},
    };
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        set_screen_area_for_tests(screen.area);
        for (const auto& d : dialogs) {
            SCOPED_TRACE(d.name);
            const std::unique_ptr<LineGridDocumentDialog> dialog = d.open();
            LineGrid* grid = LineGridDriver::lines_table(*dialog);
            if (d.stored) {
                grid->setRowCount(0);
                grid->put_line(stored_line());
            }
            dialog->show();
            QApplication::processEvents();
            expect_dialog_fits(dialog.get(), screen.area);
            expect_columns_in_sight(grid);
            for (int column = 0; column < grid->columnCount(); ++column) {
                QWidget* cell = grid->cellWidget(0, column);
                SCOPED_TRACE(title_of(grid, column).toStdString());
                ASSERT_NE(cell, nullptr);
                expect_cell_shows_whole(cell);
            }
            if (d.stored) {
                EXPECT_TRUE(LineGridDriver(grid).line_total_label(0)->text().contains(QStringLiteral("1,234,567.00")));
            }
        }
    }
}

// A line typed into an open dialog keeps the grid whole: the dialog widens for it as far as the
// screen allows, then the description gives way; every title fits its column, every cell stays
// inside its own column, and the account, the price and the seven-digit total show whole.
TEST_F(ScreenSizesTest, DocumentDialogsStayWholeAfterALineGrows)
{
    const std::shared_ptr<DatabaseService> db = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
    const struct {
        const char* name;
        std::function<std::unique_ptr<LineGridDocumentDialog>()> open;
    } dialogs[] = {
        {"invoice", [&] { return std::make_unique<InvoiceDialog>(*db, nullptr, std::nullopt, QStringLiteral("admin")); }},
        {"bill", [&] { return std::make_unique<BillDialog>(*db, std::nullopt, Records(), QStringLiteral("admin")); }},
    };
    const struct {
        const char* name;
        QString description;
    } lines[] = {
        {"short description", QStringLiteral("Fitting")},
        {"long description",
         QStringLiteral("Quarterly maintenance of the kitchen units, worktops and extractor fans at the Leeds and "
                        "Harrogate sites, parts and labour")},
    };
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        set_screen_area_for_tests(screen.area);
        for (const auto& d : dialogs) {
            for (const auto& line : lines) {
                SCOPED_TRACE(std::string(d.name) + ", " + line.name);
                const std::unique_ptr<LineGridDocumentDialog> dialog = d.open();
                LineGrid* grid = LineGridDriver::lines_table(*dialog);
                dialog->show();
                QApplication::setActiveWindow(dialog.get());
                QApplication::processEvents();
                const int opening_width = dialog->width();

                // The account with the longest name, picked by typing its code.
                QComboBox* nominal = LineGridDriver(grid).nominal_code_combo(0);
                int longest = 1;
                for (int entry = 1; entry < nominal->count(); ++entry) {
                    if (nominal->itemText(entry).size() > nominal->itemText(longest).size())
                        longest = entry;
                }
                ASSERT_GT(nominal->count(), 1);
                nominal->setFocus();
                nominal->lineEdit()->selectAll();
                QTest::keyClicks(nominal, nominal->itemData(longest).toString());
                LineGridDriver(grid).description_input(0)->setFocus();
                ASSERT_EQ(nominal->currentIndex(), longest);
                QTest::keyClicks(LineGridDriver(grid).description_input(0), line.description);
                testing_support::retype(LineGridDriver(grid).unit_price_input(0), QStringLiteral("1234567"));
                QApplication::processEvents();

                EXPECT_GE(dialog->width(), opening_width);
                expect_dialog_fits(dialog.get(), screen.area);
                expect_columns_in_sight(grid);
                expect_cells_inside_their_columns(grid, 0);
                for (QWidget* cell : std::initializer_list<QWidget*>{nominal, LineGridDriver(grid).unit_price_input(0),
                                                                     LineGridDriver(grid).line_total_label(0)})
                    expect_cell_shows_whole(cell);
                EXPECT_EQ(LineGridDriver(grid).line_total_label(0)->text(), QStringLiteral("£1,234,567.00"));
                // Room left on the screen goes to the description before it gives way.
                const FittedLineEdit* description = LineGridDriver(grid).description_input(0);
                if (description->width() < description->width_for(line.description)) {
                    const QRect frame = dialog->frameGeometry();
                    EXPECT_EQ(frame.width(), screen.area.width()) << "the description is cut while the screen has room";
                }
            }
        }
    }
}

// Previews and other tall dialogs open within the screen, their contents scrolling inside.
TEST_F(ScreenSizesTest, PreviewsAndDialogsFitTheScreen)
{
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const std::unique_ptr<MainWindow> window = open_window(screen);
        auto* sales = window->pages.get<SalesLedgerPage>(QStringLiteral("sales"));
        auto* purchase = window->pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"));
        ASSERT_NE(sales, nullptr);
        ASSERT_NE(purchase, nullptr);
        DatabaseService& db = *window->db;
        const auto first = [&db](const QString& sql) { return db.query(sql).value(0); };
        const Record invoice = first(QStringLiteral("SELECT * FROM sales_invoices ORDER BY id LIMIT 1"));
        const Record customer = first(QStringLiteral("SELECT * FROM customers ORDER BY id LIMIT 1"));
        const Record order = first(QStringLiteral("SELECT * FROM purchase_orders ORDER BY id LIMIT 1"));
        ASSERT_FALSE(invoice.isEmpty());
        ASSERT_FALSE(customer.isEmpty());
        ASSERT_FALSE(order.isEmpty());
        const struct {
            const char* name;
            std::function<void()> open;
        } openings[] = {
            {"invoice preview", [&] { sales->preview_invoice(invoice); }},
            {"purchase order preview", [&] { purchase->preview_po(order); }},
            {"customer statement", [&] { sales->show_customer_statement(customer); }},
            {"invoice dialog", [&] { sales->show_add_invoice_dialog(); }},
            {"bill dialog", [&] { purchase->show_add_bill_dialog(); }},
        };
        for (const auto& opening : openings) {
            SCOPED_TRACE(opening.name);
            testing_support::ModalDialogDriver<QDialog> driver(
                [&screen](QDialog& dialog) { expect_dialog_fits(&dialog, screen.area); });
            opening.open();
            EXPECT_TRUE(driver.ran());
        }
    }
}

}  // namespace
