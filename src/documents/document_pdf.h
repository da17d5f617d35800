#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// The frame the ledgers' A4 documents are written on: their pages are rich text laid out for a
// PDF writer, A4 portrait with 15 mm margins, so sizes are given in points and millimetres.
namespace document_pdf {

// A length in points or millimetres as the rich text's pixels, which the layout scales to the
// writer.
QString pt(double points);
QString mm(double millimetres);
// Vertical space of that many millimetres.
QString spacer(double millimetres);
// A paragraph without space above it.
QString paragraph(const QString& style, const QString& content);
// The lines of a stored text that hold more than blanks, trimmed.
QStringList non_blank_lines(const QString& value);

// A document's logo: the stored image bytes, else the existing file at `path` (an address is
// not fetched); null when neither loads.
QImage load_logo(const QByteArray& data, const QString& path);

// Writes `html` to `device` as an A4 PDF with 15 mm margins, paginated; `images` are the
// resources its <img> elements name. Throws std::runtime_error when the PDF cannot be painted.
void write_html_pdf(const QString& html, const QString& title, const QHash<QString, QImage>& images,
                    QIODevice& device);

// Writes a file at `path` through `write`, whole or not at all: a failure leaves any old file as
// it was. Throws std::runtime_error naming the path.
void save_file(const QString& path, const std::function<void(QIODevice&)>& write);

}  // namespace document_pdf
