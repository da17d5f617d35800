/*
 * Turns table rows into CSV files, PDFs and printed pages, and reads CSV files back. The exports
 * and the print run an underscored worker inside `safe_export`, which makes a message and `false`
 * out of an exception. A worker checks the rows first, then asks for the path or the printer, and
 * only then writes. Rows that come with headers are brought to the header count, because the later
 * steps index them by column. For paper they become HTML, which `paint_html_pages` paints, with a
 * callback to adjust the table. Import shows its own messages and returns an empty optional when
 * it gives nothing.
 */
#include "documents/import_export.h"

#include "core/console.h"
#include "core/csv_reader.h"
#include "documents/printer_provider.h"
#include "documents/table_layout.h"
#include "documents/table_pages.h"
#include "documents/user_interaction.h"

#include <QDateTime>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <system_error>
#include <typeinfo>

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv);;All Files (*)");
const QString kPdfFilter = QStringLiteral("PDF Files (*.pdf);;All Files (*)");

// A null becomes an empty cell. Without the test, a null that carries a number type would print as
// 0.
QString _cell_text(const QVariant& value)
{
    if (value.isNull())
        return QString();
    return value.toString();
}

// Local time, read anew at each call.
QString _generated_stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The path to write: `filename`, or the one the user picks; ends in `suffix`. Empty when the
// user cancelled.
QString _target_path(const QString& filename, QObject* parent, const QString& dialog_title,
                     const QString& filter, const QString& suffix)
{
    // The dialog opens only when no name was given. The suffix test ignores case: `a.CSV` stays,
    // `a` becomes `a.csv` and `a.txt` becomes `a.txt.csv`.
    QString path = filename;
    if (path.isEmpty())
        path = user_interaction().ask_save_path(parent, dialog_title, QString(), filter);
    if (path.isEmpty())
        return path;
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

QString _file_error(const QString& path, const QString& reason)
{
    return path + QLatin1String(": ") + reason;
}

// Writes the whole file or nothing: the old file stays as it was when anything fails.
void _write_file(const QString& path, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileAccessError(_file_error(path, file.errorString()));
    write(file);
    // QSaveFile remembers a failed write and makes `commit` return false, so a full disk is
    // noticed here even though the writing functions do not check each call.
    if (!file.commit())
        throw FileAccessError(_file_error(path, file.errorString()));
}

// What `safe_export` takes an exception for, which decides the advice shown with it. `Unexpected`
// is the starting value and stays when no handler sets another.
enum class FailureKind { DataFormat, FileAccess, Unexpected };

QString _export_error_text(FailureKind kind, const QString& error)
{
    switch (kind) {
    case FailureKind::DataFormat:
        return QStringLiteral("Data format error:\n\n") + error
               + QStringLiteral("\n\nPlease check that the data is valid and complete.");
    case FailureKind::FileAccess:
        return QStringLiteral("File access error:\n\n") + error
               + QStringLiteral("\n\nPlease check:\n1. File is not open in another program\n"
                                "2. You have write permissions\n3. Disk space is available");
    // Leaves the switch for the text below, so that the function returns a text whatever the kind.
    case FailureKind::Unexpected:
        break;
    }
    return QStringLiteral("Unexpected error during export:\n\n") + error
           + QStringLiteral("\n\nPlease try again or contact support if the problem persists.");
}

// Lengths of the PDF layout, in points.
constexpr double kInch = 72.0;
constexpr double kGridLine = 1.0;
constexpr double kPadSide = 4.0;
constexpr double kPadTop = 3.0;
constexpr double kPadBottomData = 3.0;
// Header cells get 12 points below their text where data cells get 3; `_set_pdf_geometry` applies
// these lengths to the table.
constexpr double kPadBottomHeader = 12.0;

// A title as rich text: its lines each on a line of their own, or one after the other.
QString _title_html(const QString& title, bool title_lines)
{
    // `\r\n` stands first in the pattern so that a Windows line break splits once; matched as two
    // breaks, it would add an empty line. `A\r\nB` gives `A<br>B` or `A B`.
    QStringList lines = title.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Escaped before joining: done afterwards, it would turn the `<br>` into visible text.
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    return lines.join(title_lines ? QStringLiteral("<br>") : QStringLiteral(" "));
}

// The data table's rows given by their indices in the data stay on the page of the row above.
void _keep_rows_with_above(QTextDocument& doc, const QVector<int>& kept_with_above)
{
    QTextTable* table = last_table(doc);
    if (!table)
        return;
    // The indices count data rows only, while the table counts its header too: with one header
    // row, data row 3 is table row 4. Indices below zero or past the end are skipped.
    const int header_rows = table->format().headerRowCount();
    for (const int row : kept_with_above)
        if (row >= 0 && header_rows + row < table->rows())
            keep_with_row_above(*table, header_rows + row);
}

// The rows of a data table in HTML, its header row in <thead> so that every page repeats it;
// columns of amounts stand right. `header_style` and `cell_style` are CSS of the cells.
QString _table_html(const QVector<QStringList>& rows, const QStringList& headers, const QString& header_background,
                    const QString& header_style, const QStringList& row_backgrounds, const QString& cell_style)
{
    // Has one entry for each header, and `add_row` reads it by cell index. No row may therefore be
    // longer than the headers, which `_validate_and_clean_data` sees to.
    const QVector<bool> amounts = print_layout::amount_columns(rows, headers.size());
    // Header and data rows share this, so a heading stands on the same side as the values under
    // it. The text is escaped here; callers pass it plain.
    auto add_row = [&](QString& html, const QStringList& cells, const QString& background, const QString& style) {
        html += QStringLiteral("<tr bgcolor=\"%1\">").arg(background);
        for (int c = 0; c < cells.size(); ++c)
            html += QStringLiteral("<td align=\"%1\" valign=\"top\" style=\"%2\">%3</td>")
                        .arg(amounts.at(c) ? QStringLiteral("right") : QStringLiteral("left"), style,
                             cells.at(c).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    };
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
                                  "style=\"border-collapse:collapse\"><thead>");
    add_row(html, headers, header_background, header_style);
    html += QStringLiteral("</thead>");
    // The backgrounds repeat in turn: with two of them, rows 0, 2 and 4 take the first and rows 1
    // and 3 the second. The list must not be empty, since its size is the divisor.
    for (int r = 0; r < rows.size(); ++r)
        add_row(html, rows.at(r), row_backgrounds.at(r % row_backgrounds.size()), cell_style);
    return html + QStringLiteral("</table>");
}

// Columns without a title and without a value print nothing: they are left out (the tick-box
// column of the profit and loss and the balance sheet).
void _drop_blank_columns(QVector<QStringList>& rows, QStringList& headers)
{
    // Goes from right to left, so that a removal does not shift the columns still to be looked at.
    // With the headers ``, `Account`, `` and nothing in the outer columns, column 2 goes first,
    // then column 0, and `Account` remains.
    for (int c = headers.size() - 1; c >= 0; --c) {
        // The last remaining column is kept even when blank, so that the table never ends up
        // without columns.
        if (!headers.at(c).trimmed().isEmpty() || headers.size() == 1)
            continue;
        // `at(c)` needs rows as long as the headers; they are by now, having been padded or cut by
        // `_validate_and_clean_data`.
        const bool blank = std::all_of(rows.cbegin(), rows.cend(),
                                       [c](const QStringList& row) { return row.at(c).trimmed().isEmpty(); });
        if (!blank)
            continue;
        // Header and cells go together, which keeps each row as long as the headers. The rows
        // themselves stay, so the row indices in `kept_with_above` still hold.
        headers.removeAt(c);
        for (QStringList& row : rows)
            row.removeAt(c);
    }
}

// The company line is left out when the name is blank, but the title's paragraph is written even
// for an empty title. Data rows alternate between white and grey under a darker header.
QString _pdf_html(const QVector<QStringList>& rows, const QStringList& headers,
                  const QString& title, const QString& company_name, bool title_lines)
{
    const double px_per_pt = layout_pixels_per_point();
    QString html = QStringLiteral("<html><body style=\"font-family:%1; font-size:10pt\">").arg(print_layout::font_css());
    const QString company = company_name.trimmed();
    if (!company.isEmpty()) {
        // The number is put in first and the name last: a `%2` inside the name is then not taken
        // for a placeholder. The title below relies on the same order.
        html += QStringLiteral("<p style=\"font-size:14pt; font-weight:bold; margin-top:0; "
                               "margin-bottom:%1px\">%2</p>")
                    .arg(qRound(0.1 * kInch * px_per_pt))
                    .arg(company.toHtmlEscaped());
    }
    html += QStringLiteral("<p align=\"center\" style=\"font-size:18pt; font-weight:bold; "
                           "margin-top:0; margin-bottom:%1px\">%2</p>")
                .arg(qRound(0.2 * kInch * px_per_pt))
                .arg(_title_html(title, title_lines));
    // The space below this line is the table's top margin (_set_pdf_geometry): Qt drops a
    // paragraph's bottom margin before a table.
    html += QStringLiteral("<p style=\"font-size:10pt; margin:0\">Generated: %1</p>")
                .arg(_generated_stamp());
    html += _table_html(rows, headers, QStringLiteral("#808080"), QStringLiteral("font-size:9pt; font-weight:bold"),
                        {QStringLiteral("#ffffff"), QStringLiteral("#d3d3d3")}, QStringLiteral("font-size:8pt"));
    return html + QStringLiteral("</body></html>");
}

// Grid lines, paddings and the space above the table in exact points: rich-text lengths are
// whole pixels, which would make a 1 pt line 0.75 pt on one screen and 1.5 pt on another.
void _set_pdf_geometry(QTextDocument& doc)
{
    // The data table is taken to be the last one in the document, so a table added after it in
    // `_pdf_html` would be formatted in its place.
    QTextTable* table = last_table(doc);
    if (!table)
        return;
    const double px_per_pt = layout_pixels_per_point();
    QTextTableFormat table_format = table->format();
    // 0.2 inch is 14.4 points, kept as a fraction of pixels and not rounded as in the HTML.
    table_format.setTopMargin(0.2 * kInch * px_per_pt);
    table->setFormat(table_format);
    for (int r = 0; r < table->rows(); ++r) {
        const bool header = r == 0;
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            // Starts from the cell's present format, so that what the HTML gave it, such as its
            // background, is kept and only border and paddings change.
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.setBorder(kGridLine * px_per_pt);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(Qt::black);
            format.setLeftPadding(kPadSide * px_per_pt);
            format.setRightPadding(kPadSide * px_per_pt);
            format.setTopPadding(kPadTop * px_per_pt);
            format.setBottomPadding((header ? kPadBottomHeader : kPadBottomData) * px_per_pt);
            cell.setFormat(format);
        }
    }
}

// Borders and paddings come from the CSS here, as `_print_data` does not run `_set_pdf_geometry`.
// An empty title is replaced by `Print`.
QString _print_html(const QVector<QStringList>& rows, const QStringList& headers,
                    const QString& title, bool title_lines)
{
    QString html = QStringLiteral("<html><body style=\"font-family:%1\"><h2>%2</h2><p>Generated: %3</p>")
                       .arg(print_layout::font_css(),
                            _title_html(title.isEmpty() ? QStringLiteral("Print") : title, title_lines),
                            _generated_stamp());
    html += _table_html(rows, headers, QStringLiteral("#f0f0f0"),
                        QStringLiteral("font-weight:bold; border:1px solid black; padding:8px"),
                        {QStringLiteral("#ffffff")}, QStringLiteral("border:1px solid black; padding:5px"));
    return html + QStringLiteral("</body></html>");
}

}  // namespace

// `toStdString` stores UTF-8 and `safe_export` reads it back with `fromStdString`, so a path with
// accented letters reaches the message unchanged.
FileAccessError::FileAccessError(const QString& message) : std::runtime_error(message.toStdString())
{
}

// Gives each row exactly one cell per header: with three headers, a row of two gets an empty third
// cell and a row of five loses its last two. On refusal `rows` is empty and `message` says why;
// missing data is reported before missing headers.
CleanedTable ImportExportHelper::_validate_and_clean_data(const TableRows& data,
                                                          const QStringList& headers)
{
    if (data.isEmpty())
        return {std::nullopt, QStringLiteral("No data provided")};
    if (headers.isEmpty())
        return {std::nullopt, QStringLiteral("No headers provided")};
    QVector<QStringList> rows;
    rows.reserve(data.size());
    for (const QVariantList& row : data) {
        QStringList cells;
        cells.reserve(headers.size());
        for (int c = 0; c < headers.size(); ++c)
            cells.append(c < row.size() ? _cell_text(row.at(c)) : QString());
        rows.append(cells);
    }
    return {rows, QString()};
}

// Returns what the operation returns, so `false` can also mean that the user cancelled or that the
// worker has already shown its own warning. Exceptions do not leave the operation: each is sorted
// into a kind, from the specific types to the general ones.
bool ImportExportHelper::safe_export(QObject* parent, const std::function<bool()>& operation)
{
    FailureKind kind = FailureKind::Unexpected;
    QString error;
    try {
        // The handlers are tried in order, so the one for `std::exception` has to come after those
        // for the types derived from it. Placed first, it would catch them all and each failure
        // would be called unexpected.
        return operation();
    } catch (const FileAccessError& e) {
        kind = FailureKind::FileAccess;
        error = QString::fromStdString(e.what());
    } catch (const std::system_error& e) {
        kind = FailureKind::FileAccess;
        error = QString::fromStdString(e.what());
    } catch (const std::logic_error& e) {
        // invalid_argument, out_of_range and their kind: a bad value in the data
        kind = FailureKind::DataFormat;
        error = QString::fromStdString(e.what());
    } catch (const std::bad_cast& e) {
        kind = FailureKind::DataFormat;
        error = QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        // The kind stays `Unexpected`, also for a plain `std::runtime_error`: only its subclasses
        // named above count as file errors.
        error = QString::fromStdString(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    const QString text = _export_error_text(kind, error);
    // Without a parent no dialog is shown. An unexpected failure is then printed to the console,
    // and the other kinds are told by the `false` alone.
    if (parent)
        user_interaction().critical(parent, QStringLiteral("Export Error"), text);
    else if (kind == FailureKind::Unexpected)
        console::print(QStringLiteral("Export Error: ") + text);
    return false;
}

bool ImportExportHelper::export_to_csv(const TableRows& data,
                                       const std::optional<QStringList>& headers,
                                       const QString& filename, QObject* parent)
{
    return safe_export(parent, [&] { return _export_to_csv(data, headers, filename, parent); });
}

// With headers, the rows are padded or cut to fit them and the headers become the first record.
// Without headers, each row is written at its own length and no heading line is added. Either way,
// empty data is refused before the user is asked for a path.
bool ImportExportHelper::_export_to_csv(const TableRows& data,
                                        const std::optional<QStringList>& headers,
                                        const QString& filename, QObject* parent)
{
    QVector<QStringList> records;
    if (headers) {
        CleanedTable cleaned = _validate_and_clean_data(data, *headers);
        if (!cleaned.rows) {
            user_interaction().warning(parent, QStringLiteral("Export"), cleaned.message);
            return false;
        }
        records.append(*headers);
        records += *cleaned.rows;
    } else {
        for (const QVariantList& row : data) {
            QStringList cells;
            for (const QVariant& value : row)
                cells.append(_cell_text(value));
            records.append(cells);
        }
        if (records.isEmpty()) {
            user_interaction().warning(parent, QStringLiteral("Export"),
                                       QStringLiteral("No data to export"));
            return false;
        }
    }

    const QString path = _target_path(filename, parent, QStringLiteral("Export to CSV"),
                                      kCsvFilter, QStringLiteral(".csv"));
    if (path.isEmpty())
        return false;

    // The three bytes in front are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + format_csv(records).toUtf8();
    _write_file(path, [&bytes](QIODevice& device) { device.write(bytes); });
    // Reached only when the file is in place, since `_write_file` throws otherwise and
    // `safe_export` shows the error instead.
    user_interaction().information(parent, QStringLiteral("Success"),
                                   QStringLiteral("CSV exported successfully:\n") + path);
    return true;
}

// An empty optional stands for a cancelled dialog as well as for a failed reading; in the second
// case the message has been shown already. This does not run inside `safe_export`, so an exception
// would go on to the caller.
std::optional<CsvImport> ImportExportHelper::import_from_csv(const QString& filename,
                                                             QObject* parent)
{
    QString path = filename;
    if (path.isEmpty()) {
        path = user_interaction().ask_open_path(parent, QStringLiteral("Import from CSV"),
                                                QString(), kCsvFilter);
        if (path.isEmpty())
            return std::nullopt;
    }

    const ImportFileReading reading = read_import_file(path, ImportText::Utf8OrWindows1252);
    if (reading.state == ImportFileReading::State::Unreadable) {
        user_interaction().critical(parent, QStringLiteral("Import Error"),
                                    QStringLiteral("Failed to import CSV:\n") + reading.message);
        return std::nullopt;
    }
    if (reading.state == ImportFileReading::State::Refused) {
        user_interaction().warning(parent, QStringLiteral("Import Error"), reading.message);
        return std::nullopt;
    }
    const QVector<QStringList>& records = reading.records;
    // Has to come before `records.first()` below, which needs at least one record.
    if (is_empty_csv(records)) {
        user_interaction().warning(parent, QStringLiteral("Import Error"), empty_csv_file_text());
        return std::nullopt;
    }
    // Takes the cells by value, so the trimming changes a copy and the reading stays as it was.
    auto trimmed = [](QStringList cells) {
        for (QString& cell : cells)
            cell = cell.trimmed();
        return cells;
    };
    // The first record becomes the headers and the others the rows: three records give two rows.
    // Rows keep their own number of cells, so callers must not count on one for each header.
    CsvImport result;
    result.headers = trimmed(records.first());
    result.rows.reserve(records.size() - 1);
    for (int r = 1; r < records.size(); ++r)
        result.rows.append(trimmed(records.at(r)));
    return result;
}

bool ImportExportHelper::export_to_pdf(const TableRows& data, const QStringList& headers,
                                       const QString& title, const QString& filename,
                                       QObject* parent, const QString& company_name,
                                       const TablePrintOptions& options)
{
    return safe_export(parent,
                       [&] { return _export_to_pdf(data, headers, title, filename, parent, company_name, options); });
}

bool ImportExportHelper::_export_to_pdf(const TableRows& data, const QStringList& headers,
                                        const QString& title, const QString& filename,
                                        QObject* parent, const QString& company_name,
                                        const TablePrintOptions& options)
{
    CleanedTable cleaned = _validate_and_clean_data(data, headers);
    if (!cleaned.rows) {
        user_interaction().warning(parent, QStringLiteral("PDF Export"), cleaned.message);
        return false;
    }

    const QString path = _target_path(filename, parent, QStringLiteral("Export to PDF"),
                                      kPdfFilter, QStringLiteral(".pdf"));
    if (path.isEmpty())
        return false;

    // A copy, because dropping blank columns changes the headers and the rows in step, and the
    // caller's list is const.
    QStringList columns = headers;
    _drop_blank_columns(*cleaned.rows, columns);
    _write_file(path, [&](QIODevice& device) {
        // Lives inside the lambda, so it is gone before `_write_file` commits the file it writes
        // to.
        QPdfWriter writer(&device);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Corvella"));
        // The margins are 54 points at the sides and 72 above and below. A4 is 595 points wide,
        // which leaves about 487 for the table.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0.75 * kInch, kInch, 0.75 * kInch, kInch),
                                         QPageLayout::Point));
        PageOptions pages;
        pages.finish = [&](QTextDocument& doc) {
            _set_pdf_geometry(doc);
            _keep_rows_with_above(doc, options.kept_with_above);
        };
        pages.may_turn = true;
        paint_html_pages(writer, _pdf_html(*cleaned.rows, columns, title, company_name, options.title_lines), pages);
    });
    user_interaction().information(parent, QStringLiteral("Success"),
                                   QStringLiteral("PDF exported successfully:\n") + path);
    return true;
}

bool ImportExportHelper::print_data(const TableRows& data, const QStringList& headers,
                                    const QString& title, QObject* parent, const TablePrintOptions& options)
{
    return safe_export(parent, [&] { return _print_data(data, headers, title, parent, options); });
}

// Asks for the printer only once the rows have passed the check, and returns `false` without a
// message when none is chosen. Unlike the exports, it shows no message on success.
bool ImportExportHelper::_print_data(const TableRows& data, const QStringList& headers,
                                     const QString& title, QObject* parent, const TablePrintOptions& options)
{
    CleanedTable cleaned = _validate_and_clean_data(data, headers);
    if (!cleaned.rows) {
        user_interaction().warning(parent, QStringLiteral("Print"), cleaned.message);
        return false;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!choose_printer(printer, parent, QStringLiteral("Print")))
        return false;
    QStringList columns = headers;
    _drop_blank_columns(*cleaned.rows, columns);
    // The callback refers to `options` by reference, which is fine because it is used while this
    // function is still running.
    PageOptions pages;
    pages.finish = [&](QTextDocument& doc) { _keep_rows_with_above(doc, options.kept_with_above); };
    pages.may_turn = true;
    paint_html_pages(printer, _print_html(*cleaned.rows, columns, title, options.title_lines), pages);
    return true;
}

// Asks for a path each time, with `filename` only as the suggestion. The chosen path goes on to
// `export_to_csv`, which therefore opens no second dialog but adds `.csv` where it is missing.
bool ImportExportHelper::create_sample_csv(const QStringList& headers,
                                           const TableRows& sample_data, const QString& filename,
                                           QObject* parent)
{
    const QString path = user_interaction().ask_save_path(
        parent, QStringLiteral("Save Sample CSV"), filename, kCsvFilter);
    if (path.isEmpty())
        return false;
    return export_to_csv(sample_data, headers, path, parent);
}

ImportProgressWindow::ImportProgressWindow(QObject* parent)
    : window_(user_interaction().start_progress(parent, QStringLiteral("Import CSV"),
                                                QStringLiteral("Importing the rows of the file...")))
{
    // Without a window the callback returns true at each call. It holds `this`, so it must not be
    // called once this object is gone.
    progress_ = [this](int done, int total) { return !window_ || window_->advance(done, total); };
}

// The text promises that nothing was imported, so call it only when the rows of the cancelled
// import have been undone.
void show_import_cancelled(QObject* parent)
{
    user_interaction().information(parent, QStringLiteral("Import Cancelled"),
                                   QStringLiteral("The import was cancelled. Nothing was imported."));
}
