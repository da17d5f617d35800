#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The statement PDF of either ledger, on A4 pages (1 inch above and below, 0.6 inch at the sides):
// the company name (bold, 18 pt), `subtitle` ("Supplier Statement - SUP001 Acme", 14 pt), then
// the six-column table of `rows` under its blue header row in the one print layout, cut between
// rows when it runs over a page, the header row on every page. A header row alone when there are
// no rows. The file is written whole or not at all; throws FileAccessError or std::runtime_error.
void write_statement_pdf(const QString& path, const QString& company_name, const QString& subtitle,
                         const QVector<QStringList>& rows);
