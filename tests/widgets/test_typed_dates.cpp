#include "support/scripted_user_interaction.h"
#include "widgets/entry_fields.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

bool is_marked(const QLineEdit* field) { return field->styleSheet().contains(QStringLiteral("#ffe6e6")); }

// A filter's date field is checked as the dashboard checks its period when the typing ends: a
// date is written back padded, anything else is marked and refused with "Invalid Date", an empty
// field passes without a word. Plain fields and the masked ones of the ledger filters alike.
TEST(TypedDateCheckTest, AFilterDateIsPaddedOrMarkedAndRefused)
{
    const struct {
        const char* name;
        bool masked;
        const char* keys;
        const char* shown;  // the text once checked
        bool refused;
    } cases[] = {
        {"no such month", false, "87/65/4321", "87/65/4321", true},
        {"no such day", false, "31/02/2024", "31/02/2024", true},
        {"short form", false, "1/2/2025", "01/02/2025", false},
        {"not a date", false, "soon", "soon", true},
        {"empty", false, "", "", false},
        {"masked, no such month", true, "87654321", "87/65/4321", true},
        {"masked, incomplete", true, "010220", "01/02/20", true},
        {"masked, a date", true, "29022024", "29/02/2024", false},
        {"masked, empty", true, "", "//", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUserInteraction ui;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QLineEdit* field = c.masked ? create_date_input() : new QLineEdit;
        auto* next = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(next);
        check_typed_date(field);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QTest::keyClicks(field, QString::fromLatin1(c.keys));
        QTest::keyClick(field, Qt::Key_Return);

        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(is_marked(field), c.refused);
        ASSERT_EQ(ui.messages().size(), c.refused ? 1 : 0) << ui.transcript().toStdString();
        if (c.refused) {
            EXPECT_EQ(ui.messages().first().kind, Kind::Warning);
            EXPECT_EQ(ui.messages().first().title, QStringLiteral("Invalid Date"));
            EXPECT_EQ(ui.messages().first().text,
                      QStringLiteral("Please enter a valid date in dd/mm/yyyy format.\nExample: 01/01/2024"));
        }

        // Leaving the field checks it too; a date typed over the refused text takes the mark off.
        ui.clear();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QStringLiteral("01032025"));
        if (!c.masked)
            field->setText(QStringLiteral("1/3/2025"));
        next->setFocus();
        EXPECT_EQ(field->text(), QStringLiteral("01/03/2025"));
        EXPECT_FALSE(is_marked(field));
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.transcript().toStdString();
    }
}

}  // namespace
