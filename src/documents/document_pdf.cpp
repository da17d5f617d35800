#include "documents/document_pdf.h"

#include "documents/table_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <stdexcept>

namespace document_pdf {

QString pt(double points) { return QString::number(qRound(points * layout_pixels_per_point())); }

QString mm(double millimetres) { return pt(millimetres * 72.0 / 25.4); }

QString spacer(double millimetres)
{
    return QStringLiteral("<div style=\"margin-top: %1px; font-size: 1pt;\">&nbsp;</div>").arg(mm(millimetres));
}

QString paragraph(const QString& style, const QString& content)
{
    return QStringLiteral("<p style=\"margin-top: 0; %1\">%2</p>").arg(style, content);
}

QStringList non_blank_lines(const QString& value)
{
    QStringList lines;
    for (const QString& line : value.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

QImage load_logo(const QByteArray& data, const QString& path)
{
    QImage image;
    if (!data.isEmpty() && image.loadFromData(data))
        return image;
    const QString file = path.trimmed();
    if (file.isEmpty() || file.startsWith(QLatin1String("http://")) || file.startsWith(QLatin1String("https://")) ||
        !QFileInfo(file).isFile())
        return QImage();
    image.load(file);
    return image;
}

void write_html_pdf(const QString& html, const QString& title, const QHash<QString, QImage>& images,
                    QIODevice& device)
{
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("Corvella"));
    writer.setTitle(title);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));

    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    for (auto image = images.cbegin(); image != images.cend(); ++image)
        doc.addResource(QTextDocument::ImageResource, QUrl(image.key()), image.value());
    // Laid out for the writer, or the text comes out at the screen's scale.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setHtml(html);
    doc.setPageSize(QSizeF(writer.width(), writer.height()));

    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("The PDF could not be started.");
    for (int page = 0; page < doc.pageCount(); ++page) {
        if (page > 0 && !writer.newPage())
            throw std::runtime_error("The PDF could not be continued on a new page.");
        painter.save();
        painter.translate(0, -page * writer.height());
        doc.drawContents(&painter, QRectF(0, page * writer.height(), writer.width(), writer.height()));
        painter.restore();
    }
    if (!painter.end())
        throw std::runtime_error("The PDF could not be finished.");
}

void save_file(const QString& path, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QString(path + QStringLiteral(": ") + file.errorString()).toStdString());
    write(file);
    if (!file.commit())
        throw std::runtime_error(QString(path + QStringLiteral(": ") + file.errorString()).toStdString());
}

}  // namespace document_pdf
