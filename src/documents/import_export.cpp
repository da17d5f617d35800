#include "documents/import_export.h"

#include "core/console.h"
#include "core/csv_reader.h"
#include "documents/printer_provider.h"
#include "documents/table_pages.h"
#include "documents/user_interaction.h"

#include <QDateTime>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextTable>

#include <system_error>
#include <typeinfo>

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv);;All Files (*)");
const QString kPdfFilter = QStringLiteral("PDF Files (*.pdf);;All Files (*)");

QString _cell_text(const QVariant& value)
{
    if (value.isNull())
        return QString();
    return value.toString();
}

QString _generated_stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The path to write: `filename`, or the one the user picks; ends in `suffix`. Empty when the
// user cancelled.
QString _target_path(const QString& filename, QObject* parent, const QString& dialog_title,
                     const QString& filter, const QString& suffix)
{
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
    if (!file.commit())
        throw FileAccessError(_file_error(path, file.errorString()));
}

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
constexpr double kPadBottomHeader = 12.0;

QString _pdf_html(const QVector<QStringList>& rows, const QStringList& headers,
                  const QString& title, const QString& company_name,
                  const QVector<double>& widths)
{
    const double px_per_pt = layout_pixels_per_point();
    QString html = QStringLiteral("<html><body style=\"font-family:Helvetica; font-size:10pt\">");
    const QString company = company_name.trimmed();
    if (!company.isEmpty()) {
        html += QStringLiteral("<p style=\"font-size:14pt; font-weight:bold; margin-top:0; "
                               "margin-bottom:%1px\">%2</p>")
                    .arg(qRound(0.1 * kInch * px_per_pt))
                    .arg(company.toHtmlEscaped());
    }
    QString one_line_title = title;
    one_line_title.replace(QLatin1String("\r\n"), QLatin1String(" "));
    one_line_title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    one_line_title.replace(QLatin1Char('\r'), QLatin1Char(' '));
    html += QStringLiteral("<p align=\"center\" style=\"font-size:18pt; font-weight:bold; "
                           "margin-top:0; margin-bottom:%1px\">%2</p>")
                .arg(qRound(0.2 * kInch * px_per_pt))
                .arg(one_line_title.toHtmlEscaped());
    // The space below this line is the table's top margin (_set_pdf_geometry): Qt drops a
    // paragraph's bottom margin before a table.
    html += QStringLiteral("<p style=\"font-size:10pt; margin:0\">Generated: %1</p>")
                .arg(_generated_stamp());

    // Each column gives up its share of one grid line: Qt draws the collapsed grid one line
    // wider than the columns add up to.
    const double grid_share = kGridLine / qMax(widths.size(), 1);
    auto add_row = [&](const QStringList& cells, const char* background, bool header) {
        html += QStringLiteral("<tr bgcolor=\"%1\">").arg(QLatin1String(background));
        for (int c = 0; c < cells.size(); ++c) {
            html += QStringLiteral("<td width=\"%1\" align=\"left\" valign=\"top\" style=\"%2\">%3</td>")
                        .arg((widths.at(c) - grid_share) * px_per_pt, 0, 'f', 2)
                        .arg(header ? QStringLiteral("font-size:9pt; font-weight:bold")
                                    : QStringLiteral("font-size:8pt"),
                             cells.at(c).toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    };
    html += QStringLiteral("<table align=\"center\" cellspacing=\"0\" cellpadding=\"0\" "
                           "style=\"border-collapse:collapse\">");
    // A plain row rather than a <thead>: the header row opens the first page only.
    add_row(headers, "#808080", true);
    for (int r = 0; r < rows.size(); ++r)
        add_row(rows.at(r), r % 2 == 0 ? "#ffffff" : "#d3d3d3", false);
    html += QStringLiteral("</table></body></html>");
    return html;
}

// Grid lines, paddings and the space above the table in exact points: rich-text lengths are
// whole pixels, which would make a 1 pt line 0.75 pt on one screen and 1.5 pt on another.
void _set_pdf_geometry(QTextDocument& doc)
{
    QTextTable* table = last_table(doc);
    if (!table)
        return;
    const double px_per_pt = layout_pixels_per_point();
    QTextTableFormat table_format = table->format();
    table_format.setTopMargin(0.2 * kInch * px_per_pt);
    table->setFormat(table_format);
    for (int r = 0; r < table->rows(); ++r) {
        const bool header = r == 0;
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCell cell = table->cellAt(r, c);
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

QString _print_html(const QVector<QStringList>& rows, const QStringList& headers,
                    const QString& title)
{
    QString html = QStringLiteral("<html><body><h2>%1</h2><p>Generated: %2</p>")
                       .arg((title.isEmpty() ? QStringLiteral("Print") : title).toHtmlEscaped(),
                            _generated_stamp());
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                           "style=\"border-collapse:collapse; border-style:solid; "
                           "border-color:black\"><tr>");
    for (const QString& header : headers) {
        html += QStringLiteral("<th bgcolor=\"#f0f0f0\" style=\"border:1px solid black; "
                               "padding:8px\">%1</th>")
                    .arg(header.toHtmlEscaped());
    }
    html += QStringLiteral("</tr>");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row) {
            html += QStringLiteral("<td style=\"border:1px solid black; padding:5px\">%1</td>")
                        .arg(cell.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

}  // namespace

FileAccessError::FileAccessError(const QString& message) : std::runtime_error(message.toStdString())
{
}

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

bool ImportExportHelper::safe_export(QObject* parent, const std::function<bool()>& operation)
{
    FailureKind kind = FailureKind::Unexpected;
    QString error;
    try {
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
        error = QString::fromStdString(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    const QString text = _export_error_text(kind, error);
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

    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + format_csv(records).toUtf8();
    _write_file(path, [&bytes](QIODevice& device) { device.write(bytes); });
    user_interaction().information(parent, QStringLiteral("Success"),
                                   QStringLiteral("CSV exported successfully:\n") + path);
    return true;
}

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

    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        user_interaction().critical(parent, QStringLiteral("Import Error"),
                                    QStringLiteral("Failed to import CSV:\n")
                                        + _file_error(path, file.errorString()));
        return std::nullopt;
    }

    const QVector<QStringList> records = parse_csv(decode_csv_bytes(bytes));
    if (records.isEmpty() || records.first().isEmpty()) {
        user_interaction().warning(parent, QStringLiteral("Import Error"),
                                   QStringLiteral("CSV file appears to be empty or invalid."));
        return std::nullopt;
    }
    auto trimmed = [](QStringList cells) {
        for (QString& cell : cells)
            cell = cell.trimmed();
        return cells;
    };
    CsvImport result;
    result.headers = trimmed(records.first());
    result.rows.reserve(records.size() - 1);
    for (int r = 1; r < records.size(); ++r)
        result.rows.append(trimmed(records.at(r)));
    return result;
}

double ImportExportHelper::_pdf_header_width(const QString& header, int column_count)
{
    const QString h = header.trimmed().toLower();
    auto has = [&h](const char* part) { return h.contains(QLatin1String(part)); };
    if (has("invoice") && has("#"))
        return 1.25;
    if (has("customer"))
        return 2.0;
    if (has("due date") || (has("due") && has("date")))
        return 1.15;
    if (h == QLatin1String("date") || (h.endsWith(QLatin1String("date")) && !has("expir")))
        return 1.0;
    if (has("expir") && has("date"))
        return 1.15;
    if (has("reference"))
        return 1.2;
    if (has("description") || has("name") || has("notes") || has("nominal"))
        return 2.5;
    if (has("total") || has("balance") || has("money") || has("amount") || has("debit")
        || has("credit"))
        return 1.1;
    if (has("status") || has("currency") || has("code") || has("active") || has("locked"))
        return 1.0;
    return qMax(kPdfAvailableWidth / kInch / qMax(column_count, 1), 0.9);
}

QVector<double> ImportExportHelper::_pdf_column_widths(const QStringList& headers,
                                                       PdfColumnProfile profile)
{
    const int count = headers.size();
    QVector<double> inches;
    inches.reserve(count);
    if (profile == PdfColumnProfile::VisualCheck && count >= 10) {
        for (int c = 0; c < count; ++c)
            inches.append(c == 0 ? 1.85 : c == 9 ? 1.0 : 1.15);
    } else {
        for (const QString& header : headers)
            inches.append(_pdf_header_width(header, count));
    }

    double total = 0.0;
    for (double width : inches)
        total += width * kInch;
    double scale = 1.0;
    if (total > kPdfAvailableWidth)
        scale = kPdfAvailableWidth / total;
    else if (total > 0.0 && total < 0.8 * kPdfAvailableWidth)
        scale = 0.9 * kPdfAvailableWidth / total;

    QVector<double> points;
    points.reserve(count);
    for (double width : inches)
        points.append(width * kInch * scale);
    return points;
}

bool ImportExportHelper::export_to_pdf(const TableRows& data, const QStringList& headers,
                                       const QString& title, const QString& filename,
                                       QObject* parent, const QString& company_name,
                                       PdfColumnProfile column_widths)
{
    return safe_export(parent, [&] {
        return _export_to_pdf(data, headers, title, filename, parent, company_name, column_widths);
    });
}

bool ImportExportHelper::_export_to_pdf(const TableRows& data, const QStringList& headers,
                                        const QString& title, const QString& filename,
                                        QObject* parent, const QString& company_name,
                                        PdfColumnProfile column_widths)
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

    const QVector<double> widths = _pdf_column_widths(headers, column_widths);
    _write_file(path, [&](QIODevice& device) {
        QPdfWriter writer(&device);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Corvella"));
        // Side margins of 0.75 inch leave exactly the width the columns are fitted to.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0.75 * kInch, kInch, 0.75 * kInch, kInch),
                                         QPageLayout::Point));
        paint_table_pages(writer, _pdf_html(*cleaned.rows, headers, title, company_name, widths),
                          _set_pdf_geometry);
    });
    user_interaction().information(parent, QStringLiteral("Success"),
                                   QStringLiteral("PDF exported successfully:\n") + path);
    return true;
}

bool ImportExportHelper::print_data(const TableRows& data, const QStringList& headers,
                                    const QString& title, QObject* parent)
{
    return safe_export(parent, [&] { return _print_data(data, headers, title, parent); });
}

bool ImportExportHelper::_print_data(const TableRows& data, const QStringList& headers,
                                     const QString& title, QObject* parent)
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
    paint_table_pages(printer, _print_html(*cleaned.rows, headers, title));
    return true;
}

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
