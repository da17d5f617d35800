#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class DatabaseService;

// What the documents of both ledgers share: the company heading them, its logo, the colours of
// the document settings and the date as printed.
namespace trade {

// The company as a document heads it, from the newest company settings.
struct DocumentCompany {
    QString company_name;  // "Company Name" when there is none
    QString company_address;
    QString company_email;
    QString company_website;
    QByteArray logo_data;
    QString logo_path;
    int logo_width = 120;
    int logo_height = 40;
};
// The logo's size is `default_width` × `default_height` where the settings have none.
DocumentCompany load_document_company(DatabaseService& db, int default_width, int default_height);

// Where a page's logo may come from when no stored image is shown: a web address as it is or an
// existing file embedded with the type of its extension; or only an existing file, embedded as
// "png", also in place of a stored image that does not read.
enum class PageLogo { AddressOrFile, FileOnly };

// The logo as an <img> source for a document page: the stored image as a data address (its type
// from its first bytes), else `path` as `fallback` says; empty when there is none.
QString logo_page_source(const QByteArray& data, const QString& path, PageLogo fallback);

// "#rgb" or "#rrggbb"; anything else gives `fallback`, so a setting cannot break the document.
QString document_colour(const QString& setting, const QString& fallback);

// A stored date as dd/mm/yyyy, "N/A" when empty.
QString document_date(const QVariant& stored);

}  // namespace trade
