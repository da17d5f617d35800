/*
 * Answers modal dialogs from inside the test that opens them, and checks both what they showed and
 * what the call returned. Each call blocks in its own event loop, so the test first queues an
 * action that inspects the dialog and then presses a button, types a path or cancels. What the
 * action sees is copied into the test's locals and compared after the call returns. One test fixes
 * the screen area to check that long texts scroll within it, and the last covers a machine without
 * printers.
 */
#include "widgets/dialog_printer_provider.h"
#include "widgets/qt_user_interaction.h"
#include "widgets/screen_fit.h"

#include "support/modal_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Answer = UserInteraction::Answer;

// Runs `act` on the modal dialog once it is showing.
template <class Dialog>
void when_shown(std::function<void(Dialog*)> act)
{
    // The call that opens the dialog blocks, so this must be queued before it; the zero timer
    // fires once the dialog's event loop runs. The action is captured by value because this
    // function has returned by then. The action has to close the dialog, or the blocked call does
    // not return.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST(QtUserInteraction, MessagesShowStoredTextAsPlainText)
{
    QtUserInteraction ui;
    QWidget page;
    QString seen_title;
    QString seen_text;
    // The starting values differ from the expected ones, so an action that did not run fails the
    // checks.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    when_shown<QMessageBox>([&](QMessageBox* box) {
        seen_title = box->windowTitle();
        seen_text = box->text();
        format = box->textFormat();
        icon = box->icon();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // The tags would pass for rich text under automatic detection, so this text shows whether the
    // box treats it as plain.
    ui.critical(&page, "Export Error", "<b>Smith & Sons</b>");
    EXPECT_EQ(seen_title, QStringLiteral("Export Error"));
    EXPECT_EQ(seen_text, QStringLiteral("<b>Smith & Sons</b>"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtUserInteraction, AReportShowsItsTextInAReadOnlyBoxOfItsOwn)
{
    QtUserInteraction ui;
    QString title;
    QString text;
    bool read_only = false;
    QSize size;
    when_shown<QDialog>([&](QDialog* dialog) {
        title = dialog->windowTitle();
        size = dialog->size();
        auto* box = dialog->findChild<QPlainTextEdit*>();
        ASSERT_NE(box, nullptr);
        text = box->toPlainText();
        read_only = box->isReadOnly();
        // The click comes last because it ends the dialog; title, size and text have been copied
        // by now.
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ui.report(nullptr, "Import Errors", "Row 2: <b>bad</b>\nRow 3: worse");
    EXPECT_EQ(title, QStringLiteral("Import Errors"));
    EXPECT_EQ(text, QStringLiteral("Row 2: <b>bad</b>\nRow 3: worse"));
    EXPECT_TRUE(read_only);
    EXPECT_EQ(size, QSize(600, 400));
}

TEST(QtUserInteraction, QuestionsHaveTheirDefaultButtonAndReturnTheClickedOne)
{
    QtUserInteraction ui;
    // The clicked button is the opposite of the default one in both cases, so a result taken from
    // the default would fail.
    const struct {
        Answer default_answer;
        QMessageBox::StandardButton expected_default;
        QMessageBox::StandardButton click;
        bool result;
    } cases[] = {
        {Answer::No, QMessageBox::No, QMessageBox::Yes, true},
        {Answer::Yes, QMessageBox::Yes, QMessageBox::No, false},
    };
    for (const auto& c : cases) {
        QAbstractButton* default_button = nullptr;
        QAbstractButton* expected = nullptr;
        Qt::TextFormat format = Qt::AutoText;
        when_shown<QMessageBox>([&](QMessageBox* box) {
            default_button = box->defaultButton();
            expected = box->button(c.expected_default);
            format = box->textFormat();
            QTest::mouseClick(box->button(c.click), Qt::LeftButton);
        });
        EXPECT_EQ(ui.ask_yes_no(nullptr, "Delete", "Delete <i>C001</i>?", c.default_answer), c.result);
        // The pointers are only compared, not followed, so it does not matter whether the box
        // still exists.
        EXPECT_EQ(default_button, expected);
        EXPECT_EQ(format, Qt::PlainText);
    }
}

TEST(QtUserInteraction, SaveDialogGivesTheChosenPathOrNothingWhenCancelled)
{
    QtUserInteraction ui;
    QTemporaryDir dir;
    const QString chosen = dir.filePath("accounts.csv");
    QString title;
    when_shown<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        // This is the object name inside Qt's own file dialog; a native one has no such child, so
        // the test needs the Qt dialog.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->clear();
        QTest::keyClicks(name, chosen);
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(ui.ask_save_path(nullptr, "Export to CSV", dir.path(), "CSV Files (*.csv);;All Files (*)"), chosen);
    EXPECT_EQ(title, QStringLiteral("Export to CSV"));

    // Rejecting stands for Cancel, which the caller sees as an empty path.
    when_shown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(ui.ask_open_path(nullptr, "Import from CSV", dir.path(), "CSV Files (*.csv)").isEmpty());
}

TEST(QtUserInteraction, FolderDialogGivesAFolderOrNothingWhenCancelled)
{
    QtUserInteraction ui;
    QTemporaryDir dir;
    QString title;
    bool folders_only = false;
    when_shown<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        folders_only = dialog->testOption(QFileDialog::ShowDirsOnly);
        // The slot is protected in QFileDialog, so it is invoked by name. Nothing is picked first,
        // so the starting folder is the answer.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Comparing as QDir ignores differences of spelling, such as a trailing slash.
    EXPECT_EQ(QDir(ui.ask_folder_path(nullptr, "Select Backup Location", dir.path())), QDir(dir.path()));
    EXPECT_EQ(title, QStringLiteral("Select Backup Location"));
    EXPECT_TRUE(folders_only);

    when_shown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(ui.ask_folder_path(nullptr, "Select Backup Location", dir.path()).isEmpty());
}

TEST(QtUserInteraction, WarningQuestionsCarryTheWarningIcon)
{
    QtUserInteraction ui;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QAbstractButton* default_button = nullptr;
    QAbstractButton* no_button = nullptr;
    when_shown<QMessageBox>([&](QMessageBox* box) {
        icon = box->icon();
        default_button = box->defaultButton();
        no_button = box->button(QMessageBox::No);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    // Yes is clicked although No is the default, so the answer must come from the click.
    EXPECT_EQ(ui.ask_warning_question(nullptr, "Confirm Restore", "Replace?", Answer::No), Answer::Yes);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(default_button, no_button);
}

TEST(QtUserInteraction, NamedButtonMessagesReturnThePressedButtonAndEscapeChoosesItsButton)
{
    QtUserInteraction ui;
    ChoiceMessage message;
    message.kind = UserInteraction::MessageKind::Warning;
    message.title = QStringLiteral("Drafts");
    message.text = QStringLiteral("<b>3</b> drafts");
    message.informative_text = QStringLiteral("Go <i>back</i>?");
    // The answer is an index into this list: 0 for "Go back", 1 for "Continue" and 2 for "Later".
    message.buttons = {{QStringLiteral("Go back"), QStringLiteral("Leave the books as they are")},
                       {QStringLiteral("Continue"), QString()},
                       {QStringLiteral("Later"), QString()}};
    message.default_button = 0;
    message.escape_button = 0;

    QStringList texts;
    QString tooltip;
    QString informative;
    QString default_text;
    Qt::TextFormat informative_format = Qt::AutoText;
    when_shown<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            texts.append(button->text());
        // A message box arranges its buttons by the platform's conventions, so they are found by
        // their text and not by position.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QLatin1String("Go back"))
                tooltip = button->toolTip();
        }
        informative = box->informativeText();
        // Qt gives no access to this label's format, so the label is looked up by its internal
        // object name. If it is not found, the format stays at AutoText and the check below fails.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            informative_format = label->textFormat();
        default_text = box->defaultButton()->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QLatin1String("Later"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    EXPECT_EQ(ui.ask_choice(nullptr, message), 2);
    EXPECT_EQ(texts.size(), 3);
    EXPECT_EQ(tooltip, QStringLiteral("Leave the books as they are"));
    EXPECT_EQ(informative, QStringLiteral("Go <i>back</i>?"));
    EXPECT_EQ(informative_format, Qt::PlainText);
    EXPECT_EQ(default_text, QStringLiteral("Go back"));

    when_shown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(ui.ask_choice(nullptr, message), 0);
    // Closing the window without pressing a button must give the same answer as Escape.
    when_shown<QMessageBox>([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(ui.ask_choice(nullptr, message), 0);
}

// A text taller than a 1024 by 768 screen: a message, a question and a choice each show it whole,
// as plain text, in a box that scrolls within the screen with its buttons in sight, and answer as
// their short boxes do.
TEST(QtUserInteraction, ATextTallerThanTheScreenScrollsInABoxThatFitsIt)
{
    const QRect screen(0, 0, 1024, 768);
    set_screen_area_for_tests(screen);
    // Owned here, so the installed object goes when the test ends.
    const std::unique_ptr<QObject> screen_fit(install_screen_fit(*QCoreApplication::instance()));
    QStringList lines;
    // The leading spaces, the arrow and the tags must all come back unchanged in the comparison
    // below, which they would not if the text were read as HTML.
    for (int line = 1; line <= 80; ++line)
        lines << QStringLiteral("   → line %1 of the <b>report</b>").arg(line);
    const QString text = lines.join(QLatin1Char('\n'));
    QtUserInteraction ui;
    ChoiceMessage choice;
    choice.kind = UserInteraction::MessageKind::Warning;
    choice.title = QStringLiteral("Report");
    choice.text = text;
    choice.buttons = {{QStringLiteral("Repair"), QString()}, {QStringLiteral("OK"), QString()}};
    // Here Escape means button 1, so the escaped case answers 1 and cannot be confused with
    // "Repair", which answers 0.
    choice.default_button = choice.escape_button = 1;

    // The wrappers bring three return types to one int: a message gives a fixed 0, a question 1
    // for yes, and a choice the index of its button.
    const struct {
        const char* name;
        std::function<int()> ask;
        QString press;  // a button's text; empty for Escape
        int answer;
        int buttons;
    } cases[] = {
        {"message", [&] { ui.warning(nullptr, "Report", text); return 0; }, "OK", 0, 1},
        {"question", [&] { return ui.ask_yes_no(nullptr, "Report", text) ? 1 : 0; }, "&Yes", 1, 2},
        {"choice", [&] { return ui.ask_choice(nullptr, choice); }, "Repair", 0, 2},
        {"choice escaped", [&] { return ui.ask_choice(nullptr, choice); }, QString(), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before the blocking call below, so that it can act on the box while that call
        // waits.
        testing_support::ModalDialogDriver<QDialog> box_driver([&](QDialog& box) {
            // The buttons are keyed by their text with its mnemonic mark, hence "&Yes" in the
            // table.
            const QMap<QString, QAbstractButton*> buttons = testing_support::expect_box_on_screen(box, screen);
            EXPECT_EQ(buttons.size(), c.buttons);
            auto* shown_text = box.findChild<QPlainTextEdit*>();
            ASSERT_NE(shown_text, nullptr);
            EXPECT_EQ(shown_text->toPlainText(), text);
            EXPECT_TRUE(shown_text->isReadOnly());
            // The text area's corner is mapped to global coordinates to compare it with the
            // screen. The whole area must lie within it, so the 80 lines scroll inside.
            EXPECT_TRUE(screen.contains(QRect(shown_text->mapToGlobal(QPoint(0, 0)), shown_text->size())));
            if (c.press.isEmpty()) {
                QTest::keyClick(&box, Qt::Key_Escape);
                return;
            }
            ASSERT_TRUE(buttons.contains(c.press));
            QTest::mouseClick(buttons.value(c.press), Qt::LeftButton);
        });
        EXPECT_EQ(c.ask(), c.answer);
        // Without this the message case could pass with no box shown, since its answer is always
        // 0.
        EXPECT_TRUE(box_driver.ran());
    }
    // A failed assertion in the action leaves only that lambda, so this line still runs and the
    // small screen is not carried into later tests.
    set_screen_area_for_tests(QRect());
}

TEST(DialogPrinterProvider, MachineWithoutPrintersGetsNoDialog)
{
    // The outcome depends on the machine's own printer list, so the test runs only where that list
    // is empty.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    DialogPrinterProvider provider;
    QPrinter printer;
    EXPECT_EQ(provider.setup_printer(printer, nullptr), PrinterProvider::Outcome::NoPrinter);
}

}  // namespace
