/*
 * Runs the statement dialog of one customer or supplier and serves its refill, search and exports.
 * show() opens the dialog and connects its controls; fill() turns fetched entries into rows,
 * filter() applies the search text to them, and the exports work from the same rows. All of them
 * share the page's state through references, so copies of a PartyStatement act on the same data.
 */
#include "windows/trade_ledgers/party_statement.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/statement_pdf.h"
#include "services/banking/bank_files.h"
#include "windows/base_page.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

QString party_text(const Record& party, const char* field) { return party.value(QString::fromLatin1(field)).toString(); }

}  // namespace

const PartyStatementLook& sales_party_statement()
{
    // A customer's credit holding a note's amount shows in dark green.
    static const PartyStatementLook look{trade::sales_ledger(), StatementCells::EachAboveZero};
    return look;
}

const PartyStatementLook& purchase_party_statement()
{
    static const PartyStatementLook look{trade::purchase_ledger(), StatementCells::DebitElseCredit};
    return look;
}

void PartyStatement::show(const Record& party, const QString& from_prefill, const QString& to_prefill,
                          const Hooks& hooks) const
{
    const QString code = party_text(party, "code");
    const QString name = party_text(party, "name");
    // An address of only spaces counts as no e-mail address.
    StatementDialog dialog(look.ledger.party_noun + QStringLiteral(" Statement - ") + name,
                           code + QStringLiteral(" - ") + name, !party_text(party, "email").trimmed().isEmpty(),
                           &page);
    // The dialog lives on this function's stack, so the page's pointer to it is valid only until
    // exec() returns. Rows and flag are reset first so that nothing from the previous party
    // remains.
    state.dialog = &dialog;
    state.rows.clear();
    state.filled = false;
    dialog.from_input->setText(from_prefill);
    dialog.to_input->setText(to_prefill);

    // The handlers hold this copy by value; it refers to the same page and state, so their fills
    // are seen everywhere.
    PartyStatement self = *this;
    const auto refill = [self, hooks](const statement::DateRange& range) {
        self.fill(hooks.fetch(range.from, range.to));
    };
    // Connected after the dates were put in, so the prefill itself triggers no refill.
    connect_statement_reload(dialog, refill, [self]() { self.filter(); });
    QObject::connect(dialog.export_csv_btn, &QPushButton::clicked, &dialog,
                     [self, party]() { self.export_csv(party); });
    QObject::connect(dialog.export_pdf_btn, &QPushButton::clicked, &dialog,
                     [self, party]() { self.export_pdf(party); });
    if (dialog.email_btn)
        QObject::connect(dialog.email_btn, &QPushButton::clicked, &dialog, [hooks] { hooks.email(); });

    try {
        // The sign has to be known before the refill, because fill() writes the figures with it.
        state.sign = hooks.sign();
        refill(statement::parse_statement_date_range(dialog.from_input->text(), dialog.to_input->text()));
        filter();
    } catch (const std::exception& error) {
        // The error goes to the console and the dialog still opens, with an empty statement.
        console::print(QStringLiteral("Error in statement generation: ") + error_text(error));
        fill({});
    }
    dialog.exec();
    // Cleared before `dialog` is destroyed, as the other methods test this pointer. Rows, flag and
    // sign stay with the page.
    state.dialog = nullptr;
}

// The rows are stored even when no dialog is open; only the table and total need one.
void PartyStatement::fill(const QVector<statement::StatementEntry>& entries) const
{
    state.rows = statement::statement_rows(entries);
    state.filled = true;
    if (state.dialog)
        fill_statement_table(state.dialog->table, state.dialog->total_label, state.rows, state.sign, look.cells);
}

// Matches the table against the stored rows, so it belongs after a fill().
void PartyStatement::filter() const
{
    if (state.dialog)
        filter_statement_table(state.dialog->table, state.rows, state.dialog->search_input->text());
}

void PartyStatement::export_csv(const Record& party) const
{
    export_statement_csv_file(&page, state.dialog, state.filled, state.rows, state.sign, party_text(party, "code"));
}

// Takes its cells from the open dialog's table, so without a dialog the PDF has no rows. The
// heading carries code and name, such as "C001 Corner Shop" after the dash, while the window title
// has the name only.
void PartyStatement::build_pdf(const Record& party, const QString& path) const
{
    const QVector<QStringList> cells =
        state.dialog ? visible_statement_cells(state.dialog->table, state.rows, state.sign) : QVector<QStringList>();
    write_statement_pdf(path, banking::export_company_name(*page.db),
                        look.ledger.party_noun + QStringLiteral(" Statement - ") + party_text(party, "code") +
                            QLatin1Char(' ') + party_text(party, "name"),
                        cells);
}

void PartyStatement::export_pdf(const Record& party) const
{
    // The callback borrows `party` and this object, so it may only run before this call returns.
    export_statement_pdf_file(&page, state.dialog && state.filled, party_text(party, "code"),
                              [&](const QString& path) { build_pdf(party, path); });
}
