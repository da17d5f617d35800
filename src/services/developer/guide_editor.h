#pragma once

#include <QByteArray>
#include <QString>

// The HTML that the user guide editor builds and reads: the body of a document, links, images
// and tables. What the author types goes into the HTML as typed: the guide is the author's own
// HTML, and Code Mode takes any markup anyway.
namespace guide_editor {

// The inner HTML of the first body element ("<body" with any attributes up to the first
// "</body>" after it, letter case ignored, across lines), trimmed; none when there is no body
// element.
bool find_body(const QString& html, QString* inner);
// The inner HTML of the body, else all of `html`; trimmed.
QString body_or_all(const QString& html);

// "https://" in front unless the text begins with "http://" or "https://".
QString with_scheme(const QString& url);

// <a href="{url}" style="font-size: inherit; font-weight: inherit;">{text}</a>, the scheme
// rule applied to the address.
QString link_html(const QString& url, const QString& text);
// A level-1 heading holding only such a link; an empty text becomes "Link".
QString heading_link_html(const QString& url, const QString& text);

// "data:image/{ext};base64,{data}": the extension in lower case, "jpeg" for "jpg", "png"
// without one.
QString image_data_uri(const QString& file_name, const QByteArray& bytes);
// The style of an image of that width and height (0 is "auto").
QString image_style(int width, int height);
// An img element (src, alt, style), wrapped in a link when `link_url` is not empty. An empty
// alt text becomes "Image".
QString image_html(const QString& source, const QString& alt, int width, int height, const QString& link_url);

// A table of `rows` rows (the header row counts as one) and `columns` columns.
QString table_html(int rows, int columns, bool header_row);

}  // namespace guide_editor
