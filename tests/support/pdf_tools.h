#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace testing_support {

// The text of a PDF as `pdftotext -layout` reads it; empty when the file cannot be read. With an
// area (in points from the top left of each page), only the text inside it.
QString pdf_text(const QString& pdf_path, const QRectF& area = QRectF());

// What `pdfinfo` says about a PDF: page count and the first page's size in points.
struct PdfInfo {
    int pages = 0;
    QSizeF page_size;
};
PdfInfo pdf_info(const QString& pdf_path);

}  // namespace testing_support
