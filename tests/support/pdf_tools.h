#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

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

// A word as `pdftotext -bbox-layout` places it: its page (from 1) and its box in points from the
// page's top left.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};
struct PdfWords {
    QVector<QSizeF> page_sizes;  // in points, page 1 first
    QVector<PdfWord> words;
};
PdfWords pdf_words(const QString& pdf_path);

// One page (from 1) as `pdftoppm -gray` paints it at `dpi`; null when it cannot be rendered.
QImage pdf_page_image(const QString& pdf_path, int page, int dpi);

// Where a word's painted ink ends on the page, in points from the page's left edge: the right
// end of the pixels inside its box that differ from the box's most common shade (white text on
// a coloured band counts as ink). Below the box's left end when nothing is painted there.
double ink_right_end(const QImage& page, int dpi, const QRectF& box);

}  // namespace testing_support
