/*
 * Builds the HTML snippets that go into the guide and takes the body out of a whole document. The
 * functions only turn text into text and share no state: heading_link_html goes through link_html,
 * image_html through image_style, and both kinds of link through with_scheme.
 */
#include "services/developer/guide_editor.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace guide_editor {

bool find_body(const QString& html, QString* inner)
{
    // The pattern is static, so it is compiled once and not at every call.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*?)</body>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    if (!match.hasMatch())
        return false;
    // A caller that only asks whether there is a body may pass null; without a match the target is
    // left as it was.
    if (inner)
        *inner = match.captured(1).trimmed();
    return true;
}

QString body_or_all(const QString& html)
{
    QString inner;
    // The answer of find_body decides, not the text: "<body></body>" gives an empty string, not
    // the whole document.
    return find_body(html, &inner) ? inner : html.trimmed();
}

QString with_scheme(const QString& url)
{
    if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))
        return url;
    return QStringLiteral("https://") + url;
}

QString link_html(const QString& url, const QString& text)
{
    // Both values go in through one arg call, so an address with "%20" in it is not taken for a
    // further placeholder.
    return QStringLiteral("<a href=\"%1\" style=\"font-size: inherit; font-weight: inherit;\">%2</a>")
        .arg(with_scheme(url), text);
}

QString heading_link_html(const QString& url, const QString& text)
{
    return QStringLiteral("<h1>%1</h1>").arg(link_html(url, text.isEmpty() ? QStringLiteral("Link") : text));
}

QString image_data_uri(const QString& file_name, const QByteArray& bytes)
{
    // Only what follows the last dot counts: "Photo.Final.JPG" gives "jpg", which becomes "jpeg"
    // because the MIME type is image/jpeg.
    QString extension = QFileInfo(file_name).suffix().toLower();
    if (extension == QLatin1String("jpg"))
        extension = QStringLiteral("jpeg");
    else if (extension.isEmpty())
        extension = QStringLiteral("png");
    return QStringLiteral("data:image/%1;base64,%2").arg(extension, QString::fromLatin1(bytes.toBase64()));
}

QString image_style(int width, int height)
{
    // A negative side counts as not given, like 0. 300 by 0 gives "width: 300px; height: auto;",
    // so the proportions are kept.
    if (width > 0 && height > 0)
        return QStringLiteral("width: %1px; height: %2px;").arg(width).arg(height);
    if (width > 0)
        return QStringLiteral("width: %1px; height: auto;").arg(width);
    if (height > 0)
        return QStringLiteral("height: %1px; width: auto;").arg(height);
    return QStringLiteral("max-width: 100%; height: auto;");
}

QString image_html(const QString& source, const QString& alt, int width, int height, const QString& link_url)
{
    const QString image = QStringLiteral("<img src=\"%1\" alt=\"%2\" style=\"%3\" />")
                              .arg(source, alt.isEmpty() ? QStringLiteral("Image") : alt, image_style(width, height));
    if (link_url.isEmpty())
        return image;
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(with_scheme(link_url), image);
}

QString table_html(int rows, int columns, bool header_row)
{
    QString html = QStringLiteral("<table border=\"1\" style=\"border-collapse: collapse; width: 100%;\">");
    if (header_row) {
        html += QStringLiteral("<thead><tr>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<th style=\"padding: 8px; background-color: #f0f0f0;\">Header</th>");
        html += QStringLiteral("</tr></thead>");
    }
    html += QStringLiteral("<tbody>");
    // The header row has used up one of the rows: 3 rows with a header give one header row and two
    // body rows, and 1 row leaves the body empty.
    for (int r = header_row ? 1 : 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td style=\"padding: 8px;\">Cell</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</tbody></table>");
    return html;
}

}  // namespace guide_editor
