/*
 * Checks how messages, questions, file dialogs and the choice of a printer are answered when no
 * window can be shown. Calls go through user_interaction(), which hands them to whichever
 * interaction object was installed last. A ScriptedUserInteraction installs itself when built,
 * answers from its queue, records each call and gives way again when destroyed. The printer tests
 * work the same way with a provider that prints to PDF files.
 */
#include "documents/printer_provider.h"
#include "documents/user_interaction.h"

#include "support/fixtures.h"
#include "support/pdf_printer_provider.h"
#include "support/scripted_user_interaction.h"

#include <QPrinter>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;
using Answer = UserInteraction::Answer;

TEST(UserInteraction, WithNothingInstalledMessagesGoToTheConsoleAndDialogsAreCancelled)
{
    testing_support::ConsoleCapture console;
    UserInteraction& ui = user_interaction();
    ui.warning(nullptr, "Export", "No data provided");
    EXPECT_TRUE(console.contains("Export: No data provided"));
    EXPECT_TRUE(ui.ask_save_path(nullptr, "Export to CSV", "a.csv", "*.csv").isEmpty());
    EXPECT_TRUE(ui.ask_open_path(nullptr, "Import from CSV", QString(), "*.csv").isEmpty());
    // With no dialog to show, the default answer decides: Yes comes back as true, No as false.
    EXPECT_TRUE(ui.ask_yes_no(nullptr, "Delete", "Sure?", Answer::Yes));
    EXPECT_FALSE(ui.ask_yes_no(nullptr, "Delete", "Sure?", Answer::No));
}

TEST(UserInteraction, ScopesNestAndPutThePreviousOneBack)
{
    ScriptedUserInteraction outer;
    {
        // The inner object takes the calls while it lives and its destructor hands them back,
        // which is why outer ends with one call and not two.
        ScriptedUserInteraction inner;
        user_interaction().information(nullptr, "Success", "inner");
        EXPECT_EQ(inner.calls().size(), 1);
    }
    user_interaction().information(nullptr, "Success", "outer");
    ASSERT_EQ(outer.calls().size(), 1);
    EXPECT_EQ(outer.calls().first().text, QStringLiteral("outer"));
}

TEST(UserInteraction, ScriptedAnswersComeInOrderAndEveryCallIsRecorded)
{
    ScriptedUserInteraction ui;
    ui.choose_save_path("/tmp/out.csv").answer_no().choose_open_path("/tmp/in.csv").answer_yes();
    UserInteraction& seam = user_interaction();
    EXPECT_EQ(seam.ask_save_path(nullptr, "Export to CSV", "list.csv", "CSV Files (*.csv)"),
              QStringLiteral("/tmp/out.csv"));
    EXPECT_FALSE(seam.ask_yes_no(nullptr, "Delete Customer", "Delete C001?", Answer::Yes));
    seam.critical(nullptr, "Error", "It failed");
    EXPECT_EQ(seam.ask_open_path(nullptr, "Import from CSV", QString(), "CSV Files (*.csv)"),
              QStringLiteral("/tmp/in.csv"));
    // No default is given here; the fifth record below shows that it is taken as No.
    EXPECT_TRUE(seam.ask_yes_no(nullptr, "Replace", "Replace it?"));

    ASSERT_EQ(ui.calls().size(), 5);
    EXPECT_EQ(ui.calls()[0].start_path, QStringLiteral("list.csv"));
    EXPECT_EQ(ui.calls()[1].default_answer, Answer::Yes);
    EXPECT_EQ(ui.calls()[4].default_answer, Answer::No);
    EXPECT_TRUE(ui.saw(Kind::Question, "Delete Customer", "Delete C001?"));
    // Part of the text is enough: "It" finds "It failed". The kind must match too, so the same
    // title asked for as a Warning is not found.
    EXPECT_TRUE(ui.saw(Kind::Critical, "Error", "It"));
    EXPECT_FALSE(ui.saw(Kind::Warning, "Error"));
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.unused_answers(), 0);
}

TEST(UserInteraction, ScriptedInteractionFailsLoudlyWhenTheScriptDoesNotFit)
{
    // The scripted object lives inside the macro's statement, so failures from its calls and from
    // its destructor are both caught. The macro demands exactly one.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUserInteraction ui;
            EXPECT_FALSE(user_interaction().ask_yes_no(nullptr, "Delete", "Sure?", Answer::Yes));
        },
        "Unscripted question \"Delete\": \"Sure?\"");
    // A queued yes does not answer a save dialog. clear() runs before the object goes, because an
    // answer still queued then would be reported as well and make a second failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUserInteraction ui;
            ui.answer_yes();
            EXPECT_TRUE(user_interaction().ask_save_path(nullptr, "Export to CSV", "", "").isEmpty());
            ui.clear();
        },
        "Expected a question but got save dialog \"Export to CSV\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUserInteraction ui;
            ui.choose_open_path("/tmp/in.csv");
        },
        "Scripted open dialog answer was never asked for");
}

TEST(PrinterProvider, WithNothingInstalledThereIsNoPrinterAndTheUserIsTold)
{
    // Must stand before choose_printer() runs, since the refusal reaches the user as a warning.
    ScriptedUserInteraction ui;
    QPrinter printer;
    EXPECT_FALSE(choose_printer(printer, nullptr, "Print Invoice"));
    EXPECT_TRUE(ui.saw(Kind::Warning, "Print Invoice", "No printer is installed on this computer."))
        << ui.transcript().toStdString();
}

TEST(PrinterProvider, TestPrinterPrintsToNumberedPdfFiles)
{
    // One provider serves both calls and counts them, which gives print-1.pdf and then
    // print-2.pdf.
    testing_support::PdfPrinterProvider provider;
    QPrinter first;
    QPrinter second;
    ASSERT_TRUE(choose_printer(first, nullptr, "Print"));
    ASSERT_TRUE(choose_printer(second, nullptr, "Print"));
    EXPECT_EQ(first.outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(first.outputFileName().endsWith("print-1.pdf"));
    EXPECT_TRUE(second.outputFileName().endsWith("print-2.pdf"));
    EXPECT_EQ(provider.printed_files().size(), 2);
}

}  // namespace
