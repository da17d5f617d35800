/*
 * Checks the inventory service beneath the page: reading typed prices, saving, deleting, listing,
 * and carrying items through CSV. Each call is given the database and the kind of item, product or
 * service. A save or delete reports through a ShownResult with the title and text for the user. An
 * import collects faulty rows in its result and throws ItemFileError when the file as a whole
 * cannot be used. Stored items are mostly looked up through load_items, so a deleted item counts
 * as missing although its row remains.
 */
#include "services/inventory/items.h"
#include "services/inventory/items_csv.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/fixtures.h"
#include "support/packaged_layout.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace inventory;
using testing_support::TempDatabase;
using Kind = UserInteraction::MessageKind;

namespace {

// Thin wrappers that keep the tests short. GoogleTest makes a new fixture for each test, so none
// sees another's items or files.
class Items : public ::testing::Test {
protected:
    DatabaseService& db() { return temp.db(); }

    // Takes the price third and the description last, while ItemForm wants the description before
    // the price. The fields are all strings, so a swap here would compile unnoticed.
    static ItemForm form(const QString& code, const QString& name, const QString& price,
                         const QString& account = QString(), const QString& description = QString())
    {
        return {code, name, description, price, account};
    }

    // No id means a new item. Editing calls save_item directly with the id of the stored one.
    ShownResult add(ItemKind kind, const ItemForm& f) { return save_item(db(), kind, f, std::nullopt); }

    // Compares the code exactly, so callers ask for the stored form, such as "AB-1" after typing
    // "ab-1". An item with is_active 0 gives nullopt, as load_items leaves it out.
    std::optional<Item> find(ItemKind kind, const QString& code)
    {
        for (const Item& item : load_items(db(), kind)) {
            if (item.code == code)
                return item;
        }
        return std::nullopt;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The qualified name is needed: inside the class, plain write_file would find this method and
    // not the helper.
    void write_file(const QString& name, const QByteArray& bytes) { testing_support::write_file(path(name), bytes); }

    // Gives empty bytes when the file cannot be opened, so a comparison with the expected content
    // fails in the ordinary way.
    QByteArray read_file(const QString& name)
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempDatabase temp;
    QTemporaryDir dir;
};

// The header the export writes, and the start of several import files. It counts as row 1 in
// messages, so the first item is row 2.
const QByteArray kHeader = "Code,Name,Description,Unit Price,Account Code\r\n";

}  // namespace

// Empty text has no value, but blanks read as 0. With the comma taken as the decimal point,
// "1,234.50" would have two points and is refused. "-1" does parse: turning down negative prices
// is left to save_item.
TEST_F(Items, TypedPricesAreReadWithACommaAsTheDecimalPoint)
{
    struct Case {
        QString text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral("   "), 0.0},
        {QStringLiteral("10,5"), 10.5},
        {QStringLiteral(" 7.25 "), 7.25},
        {QStringLiteral("1,234.50"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("-1"), -1.0},
    };
    // The optionals are compared whole, so a missing value and 0.0 are not mistaken for each
    // other.
    for (const Case& c : cases)
        EXPECT_EQ(_parse_amount(c.text), c.value) << c.text.toStdString();
}

// Input is judged in save_item, and a refusal comes back as a result with ok false, not as an
// exception.
TEST_F(Items, AddingUpperCasesTheCodeAndRefusesBadInput)
{
    struct Case {
        ItemForm form;
        QString text;
    };
    // Each form is wrong in one field and good in the others, so the message can be put down to
    // that field.
    const Case refused[] = {
        {form(QString(), QStringLiteral("Widget"), QStringLiteral("1")), QStringLiteral("Code and Name are required!")},
        {form(QStringLiteral("W1"), QString(), QStringLiteral("1")), QStringLiteral("Code and Name are required!")},
        {form(QStringLiteral("W1"), QStringLiteral("Widget"), QString()),
         QStringLiteral("Please enter a valid unit price (e.g. 10.50).")},
        {form(QStringLiteral("W1"), QStringLiteral("Widget"), QStringLiteral("-1")),
         QStringLiteral("Please enter a valid unit price (e.g. 10.50).")},
        {form(QStringLiteral("W1"), QStringLiteral("Widget"), QStringLiteral("1,234.50")),
         QStringLiteral("Please enter a valid unit price (e.g. 10.50).")},
    };
    for (const Case& c : refused) {
        const ShownResult outcome = add(ItemKind::Product, c.form);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.title, QStringLiteral("Error"));
        EXPECT_EQ(outcome.message, c.text);
    }
    // None of the five refusals may have left a row behind.
    EXPECT_TRUE(load_items(db(), ItemKind::Product).isEmpty());

    const ShownResult added = add(ItemKind::Product, form(QStringLiteral("ab-1"), QStringLiteral("Widget"),
                                                          QStringLiteral("10,5"), QStringLiteral("1000")));
    EXPECT_TRUE(added.ok);
    EXPECT_EQ(added.title, QStringLiteral("Success"));
    EXPECT_EQ(added.message, QStringLiteral("Product added!"));
    const Item widget = *find(ItemKind::Product, QStringLiteral("AB-1"));
    EXPECT_DOUBLE_EQ(widget.unit_price, 10.5);
    // Only the code 1000 was given. The name is filled in from the chart of accounts when the
    // items are loaded.
    EXPECT_EQ(widget.account_name, QStringLiteral("Sales - Services"));

    // Codes are upper-cased but not trimmed: " x1" is stored as " X1", space included. A price of
    // two blanks is accepted as 0, unlike the empty price refused above.
    EXPECT_TRUE(
        add(ItemKind::Product, form(QStringLiteral(" x1"), QStringLiteral("Spaced"), QStringLiteral("  "))).ok);
    EXPECT_DOUBLE_EQ(find(ItemKind::Product, QStringLiteral(" X1"))->unit_price, 0.0);
}

// Two rules meet here. Within a kind the service looks for the code itself and has its own
// message; across kinds the unique index on the code stops the insert, and its error text is
// passed on.
TEST_F(Items, CodesAreUniqueWithinAKindDeletedOrNotAndAcrossKindsByTheDatabase)
{
    ASSERT_TRUE(
        add(ItemKind::Product, form(QStringLiteral("P1"), QStringLiteral("Widget"), QStringLiteral("5"))).ok);
    // Kept now, because find() no longer returns the item once it is deleted.
    const qint64 id = find(ItemKind::Product, QStringLiteral("P1"))->id;
    // Deleting sets is_active to 0 and keeps the row, which is why the code stays taken.
    const ShownResult deleted = delete_item(db(), ItemKind::Product, id);
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.message, QStringLiteral("Product deleted!"));
    EXPECT_FALSE(find(ItemKind::Product, QStringLiteral("P1")));
    EXPECT_EQ(db().query(QStringLiteral("SELECT is_active FROM inventory_items WHERE id = ?"), {id})
                  .first()
                  .value(QStringLiteral("is_active"))
                  .toInt(),
              0);

    // "p1" becomes P1 before the comparison and so meets the deleted product.
    const ShownResult again =
        add(ItemKind::Product, form(QStringLiteral("p1"), QStringLiteral("Gadget"), QStringLiteral("5")));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("Product code already exists!"));

    // The check within a kind finds no service P1, so the insert is tried and fails on the
    // product's row.
    const ShownResult service =
        add(ItemKind::Service, form(QStringLiteral("P1"), QStringLiteral("Fitting"), QStringLiteral("5")));
    EXPECT_FALSE(service.ok);
    EXPECT_EQ(service.kind, Kind::Critical);
    EXPECT_EQ(service.message,
              QStringLiteral("Failed to save service:\nUNIQUE constraint failed: inventory_items.code"));
    EXPECT_EQ(delete_question(ItemKind::Service), QStringLiteral("Are you sure you want to delete this service?"));
}

TEST_F(Items, EditingWritesTheFormAndTheListsShowActiveItemsByCode)
{
    // S2 goes in before S1, so the list at the end shows an order by code and not by insertion.
    add(ItemKind::Service,
        form(QStringLiteral("S2"), QStringLiteral("Repair"), QStringLiteral("40"), QStringLiteral("1000")));
    add(ItemKind::Service, form(QStringLiteral("S1"), QStringLiteral("Install"), QStringLiteral("25")));
    // An item whose is_active is NULL counts as active: S0 must appear in the list below.
    db().execute(QStringLiteral(
        "INSERT INTO inventory_items (code, name, type, is_active) VALUES ('S0', 'Old', 'Service', NULL)"));
    const Item repair = *find(ItemKind::Service, QStringLiteral("S2"));

    // The account is left out, so saving has to clear the 1000 stored before, not keep it.
    ItemForm edited =
        form(repair.code, QStringLiteral("Repairs"), QStringLiteral("45.5"), QString(), QStringLiteral("On site"));
    // With the id given, the item's own code S2 is not reported as already taken.
    const ShownResult outcome = save_item(db(), ItemKind::Service, edited, repair.id);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Service updated!"));
    const Item after = *find(ItemKind::Service, QStringLiteral("S2"));
    EXPECT_EQ(after.name, QStringLiteral("Repairs"));
    EXPECT_EQ(after.description, QStringLiteral("On site"));
    EXPECT_DOUBLE_EQ(after.unit_price, 45.5);
    EXPECT_TRUE(after.account_code.isEmpty());

    QStringList codes;
    for (const Item& item : load_items(db(), ItemKind::Service))
        codes.append(item.code);
    EXPECT_EQ(codes, QStringList({"S0", "S1", "S2"}));
    EXPECT_TRUE(load_items(db(), ItemKind::Product).isEmpty());
}

// An account of type 'Revenue' counts as income too, and an inactive one is still offered: 1010
// must stay in second place after this update.
TEST_F(Items, OnlyIncomeAccountsAreOffered)
{
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET type = 'Revenue', is_active = 0 WHERE code = '1010'"));
    const QVector<AccountChoice> accounts = income_accounts(db());
    // Asserted because the next lines read the first two entries by index.
    ASSERT_GE(accounts.size(), 2);
    EXPECT_EQ(accounts.at(0).text, QStringLiteral("1000 - Sales - Services"));
    EXPECT_EQ(accounts.at(1).code, QStringLiteral("1010"));
    // In this chart the codes from 1500 up belong to purchases, stock and other accounts, so a
    // higher code here would mean that one of them slipped in.
    for (const AccountChoice& account : accounts)
        EXPECT_LT(account.code.toInt(), 1500) << account.text.toStdString();
}

// Export, delete, change, import: afterwards the items must match those from before in id, name,
// description, price and account.
TEST_F(Items, AnExportImportedAgainRestoresTheCatalogue)
{
    // The name holds both a comma and quotes, the two characters that make CSV quoting necessary.
    add(ItemKind::Product,
        form(QStringLiteral("B2"), QStringLiteral("Bolt, \"large\""), QStringLiteral("12"), QStringLiteral("1010")));
    add(ItemKind::Product, form(QStringLiteral("A1"), QStringLiteral("Anchor"), QStringLiteral("10.5"), QString(),
                                QStringLiteral("Steel")));
    add(ItemKind::Service, form(QStringLiteral("S1"), QStringLiteral("Fitting"), QStringLiteral("30")));

    // The return value is the number of items written. Service S1 is not among them.
    EXPECT_EQ(export_items_csv(db(), ItemKind::Product, path(QStringLiteral("products.csv"))), 2);
    // Rows come in order of code, A1 first. The name is quoted and its inner quotes doubled, and a
    // whole price keeps one decimal: 12 is written as 12.0.
    EXPECT_EQ(read_file(QStringLiteral("products.csv")),
              kHeader + "A1,Anchor,Steel,10.5,\r\nB2,\"Bolt, \"\"large\"\"\",,12.0,1010\r\n");

    const QVector<Item> before = load_items(db(), ItemKind::Product);
    for (const Item& item : before)
        delete_item(db(), ItemKind::Product, item.id);
    // Changes A1 as well, so the import has to write the fields back and not just make the item
    // active again.
    db().execute(QStringLiteral("UPDATE inventory_items SET name = 'Changed', unit_price = 99 WHERE code = 'A1'"));

    const ItemImportResult result = import_items_csv(db(), ItemKind::Product, path(QStringLiteral("products.csv")));
    // Both codes still have their deleted rows, so they count as updates and nothing is new.
    EXPECT_EQ(result.imported, 0);
    EXPECT_EQ(result.updated, 2);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join('\n').toStdString();
    const QVector<Item> after = load_items(db(), ItemKind::Product);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        // The same id shows that the old row was revived, so whatever refers to it still holds.
        EXPECT_EQ(after.at(i).id, before.at(i).id);
        EXPECT_EQ(after.at(i).name, before.at(i).name);
        EXPECT_EQ(after.at(i).description, before.at(i).description);
        EXPECT_DOUBLE_EQ(after.at(i).unit_price, before.at(i).unit_price);
        EXPECT_EQ(after.at(i).account_code, before.at(i).account_code);
    }
}

TEST_F(Items, ImportRowsFailOneByOneAndAByteOrderMarkIsDropped)
{
    add(ItemKind::Service, form(QStringLiteral("S1"), QStringLiteral("Fitting"), QStringLiteral("30")));
    // The columns stand in another order than in the export, and Notes is not one the import
    // knows: cells are found by header name. The byte-order mark is a literal of its own because
    // the A of "Account" would otherwise be read as a further hex digit.
    write_file(QStringLiteral("items.csv"),
               "\xEF\xBB\xBF"
               "Account Code,Unit Price,Name,Code,Notes\r\n"
               "1000,5,Nut,n1,ignored\r\n"
               "\r\n"
               ",,Washer,w1\r\n"
               ",\"10,5\",Bad price,b1\r\n"
               ",1,Fitting,S1\r\n"
               "9999,1,Ghost,g1\r\n"
               ",1,,x1\r\n"
               ",1,Short\r\n"
               ",-3,Refund,r1\r\n");
    const ItemImportResult result = import_items_csv(db(), ItemKind::Product, path(QStringLiteral("items.csv")));
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.updated, 0);
    // The blank line is skipped without being counted: n1 is row 2 and w1, after the gap, row 3.
    // Rows that lack just the Notes cell are not faulted for it, but row 8 ends before Code. A
    // decimal comma, allowed in the form, is refused in a file.
    EXPECT_EQ(result.errors,
              QStringList({
                  "Row 3: Unit Price is empty",
                  "Row 4: Unit Price '10,5' is not an amount (write digits with a point for pence, such as 1250.00)",
                  "Row 5: Code S1 is already used by a service",
                  "Row 6: Account Code '9999' is not in the chart of accounts",
                  "Row 7: Code and Name are required",
                  "Row 8: the row has fewer cells than the header",
                  "Row 9: Unit Price '-3' cannot be negative",
              }));
    // The one good row is stored although seven others failed.
    EXPECT_EQ(find(ItemKind::Product, QStringLiteral("N1"))->account_code, QStringLiteral("1000"));
    EXPECT_FALSE(find(ItemKind::Product, QStringLiteral("R1")));

    // A file that is not UTF-8 is refused before anything is written.
    write_file(QStringLiteral("latin1.csv"), kHeader + "Z1,Caf\xE9,,1,\r\n");
    // A lone E9 byte is not valid UTF-8, so the import throws instead of listing the row as an
    // error. A missing file ends the same way.
    EXPECT_THROW(import_items_csv(db(), ItemKind::Product, path(QStringLiteral("latin1.csv"))), ItemFileError);
    EXPECT_FALSE(find(ItemKind::Product, QStringLiteral("Z1")));
    EXPECT_THROW(import_items_csv(db(), ItemKind::Product, path(QStringLiteral("missing.csv"))), ItemFileError);
}

// A code twice in one file, bad prices and codes the other kind holds: named, and nothing written.
TEST_F(Items, BadItemRowsAreNamedAndWriteNothing)
{
    add(ItemKind::Service, form(QStringLiteral("S1"), QStringLiteral("Fitting"), QStringLiteral("30")));
    // Taken after S1 is added, so the comparison at the end covers the two imports and nothing
    // else.
    const QString before = testing_support::dump_database(db());
    // d1 and D1 are one code once upper-cased, and s1 is the service's S1. "1O0" has a letter O.
    // The bytes C2 A3 and C2 A0 are a pound sign and a no-break space in UTF-8; the literals are
    // split where a digit would run on into the hex escape.
    write_file(QStringLiteral("items.csv"), kHeader +
                                                "d1,First,,1,\r\n"
                                                "D1,Second,,2,\r\n"
                                                "O1,Letter O,,1O0,\r\n"
                                                "B1,Big,,1000000000,\r\n"
                                                "s1,Other kind,,1,\r\n"
                                                "E1,Encoding,,\xC2\xA3" "1.00\xC2\xA0" "x,\r\n");
    const ItemImportResult result = import_items_csv(db(), ItemKind::Product, path(QStringLiteral("items.csv")));
    EXPECT_EQ(result.imported + result.updated, 0);
    // Neither of the two D1 rows wins: both are left out. The repeated code has one message naming
    // both rows, and row 7 quotes its cell with the no-break space kept.
    EXPECT_EQ(result.errors,
              QStringList({
                  "Code D1 is on rows 2 and 3; none of them is imported",
                  "Row 4: Unit Price '1O0' is not an amount (write digits with a point for pence, such as 1250.00)",
                  "Row 5: Unit Price '1000000000' is larger than 999,999,999.99",
                  "Row 6: Code S1 is already used by a service",
                  QString::fromUtf8("Row 7: Unit Price '£1.00\u00A0x' is not an amount (write digits with a point for "
                                    "pence, such as 1250.00)"),
              }));
    // A file in Windows-1252 is refused whole.
    write_file(QStringLiteral("cp1252.csv"), kHeader + "P1,Pound,,\xA3" "5.00,\r\n");
    // In UTF-8, A3 can only continue a sequence, so the bare pound sign of Windows-1252 cannot be
    // decoded.
    EXPECT_THROW(import_items_csv(db(), ItemKind::Product, path(QStringLiteral("cp1252.csv"))), ItemFileError);
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(Items, TheImportMessageListsTheFirstTenErrors)
{
    // Three imported, one updated, no errors yet. The message then has no error section at all.
    ItemImportResult result{3, 1, {}};
    UserMessage message = item_import_message(result);
    EXPECT_EQ(message.title, QStringLiteral("Import Results"));
    EXPECT_EQ(message.text, QStringLiteral("Import completed!\n\nImported: 3\nUpdated: 1"));

    // Twelve errors for rows 2 to 13; the 2 is added because row 1 is the header.
    for (int i = 0; i < 12; ++i)
        result.errors.append(QStringLiteral("Row %1: Code and Name are required").arg(i + 2));
    message = item_import_message(result);
    EXPECT_TRUE(
        message.text.startsWith(QStringLiteral("Import completed!\n\nImported: 3\nUpdated: 1\n\nErrors: 12\n"
                                               "Row 2: Code and Name are required\n")));
    // The first ten reach row 11, and the two for rows 12 and 13 are only counted.
    EXPECT_TRUE(message.text.endsWith(QStringLiteral("Row 11: Code and Name are required\n... and 2 more errors")));
}
