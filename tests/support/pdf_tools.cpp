/*
 * Runs the Poppler command-line tools on a PDF and turns what they print into text, figures, word
 * boxes or an image. The readers share one runner, which reports a failure as empty output, so a
 * missing tool looks the same as an unreadable file. Word boxes are in points and page images in
 * pixels; ink_right_end converts between them by dpi / 72.
 */
#include "support/pdf_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <cmath>

namespace testing_support {

namespace {

QByteArray _run_bytes(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is false both when the program cannot start and when it runs past 30
    // seconds. Partial output of a failed run is dropped rather than parsed.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QString _run(const QString& program, const QStringList& arguments)
{
    return QString::fromUtf8(_run_bytes(program, arguments));
}

}  // namespace

QString pdf_text(const QString& pdf_path, const QRectF& area)
{
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // The default rectangle has no width or height and so is not valid: no crop options are
    // passed.
    if (area.isValid()) {
        // At pdftotext's default 72 dpi a pixel is a point.
        arguments << QStringLiteral("-x") << QString::number(qRound(area.x())) << QStringLiteral("-y")
                  << QString::number(qRound(area.y())) << QStringLiteral("-W")
                  << QString::number(qRound(area.width())) << QStringLiteral("-H")
                  << QString::number(qRound(area.height()));
    }
    arguments << pdf_path << QStringLiteral("-");
    return _run(QStringLiteral("pdftotext"), arguments);
}

PdfInfo pdf_info(const QString& pdf_path)
{
    // With empty output neither pattern matches, which leaves 0 pages and an invalid size.
    const QString out = _run(QStringLiteral("pdfinfo"), {pdf_path});
    PdfInfo info;
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                           QRegularExpression::MultilineOption)
            .match(out);
    if (size.hasMatch())
        info.page_size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

PdfWords pdf_words(const QString& pdf_path)
{
    PdfWords found;
    QXmlStreamReader xml(_run_bytes(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                     pdf_path, QStringLiteral("-")}));
    // Page elements enclose their words, so the number of page tags met so far is the word's page.
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const auto at = [&](const char* name) { return a.value(QLatin1String(name)).toDouble(); };
        if (xml.name() == QLatin1String("page")) {
            ++page;
            found.page_sizes.append(QSizeF(at("width"), at("height")));
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord word;
            word.page = page;
            word.box = QRectF(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            word.text = xml.readElementText();
            found.words.append(word);
        }
    }
    return found;
}

QImage pdf_page_image(const QString& pdf_path, int page, int dpi)
{
    const QString number = QString::number(page);
    // Equal first and last page numbers render one page. The conversion ensures one byte per
    // pixel, which ink_right_end relies on when it indexes scan lines.
    return QImage::fromData(_run_bytes(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                        QStringLiteral("-f"), number, QStringLiteral("-l"), number, pdf_path}),
                            "PGM")
        .convertToFormat(QImage::Format_Grayscale8);
}

double ink_right_end(const QImage& page, int dpi, const QRectF& box)
{
    const double scale = dpi / 72.0;
    // The box is rounded outwards to whole pixels and clipped to the page: at 144 dpi the scale is
    // 2, and a box from 10.2 to 20.3 points covers columns 20 to 41.
    const int left = std::max(0, static_cast<int>(std::floor(box.left() * scale)));
    const int right = std::min(page.width() - 1, static_cast<int>(std::ceil(box.right() * scale)));
    const int top = std::max(0, static_cast<int>(std::floor(box.top() * scale)));
    const int bottom = std::min(page.height() - 1, static_cast<int>(std::ceil(box.bottom() * scale)));
    std::array<int, 256> shades{};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            ++shades[page.constScanLine(y)[x]];
    // On a tie the darker shade is taken, as max_element returns the first maximum.
    const int ground = static_cast<int>(std::max_element(shades.cbegin(), shades.cend()) - shades.cbegin());
    // The anti-aliased edge of a glyph is paler: a fifth of full contrast counts as ink.
    constexpr int kInk = 48;
    // Columns are tried from the right, so the first hit ends the search. Adding 1 gives the
    // pixel's right edge: column 40 at scale 2 ends at 20.5 points.
    for (int x = right; x >= left; --x)
        for (int y = top; y <= bottom; ++y)
            if (std::abs(page.constScanLine(y)[x] - ground) > kInk)
                return (x + 1) / scale;
    return box.left() - 1.0;
}

}  // namespace testing_support
