#pragma once

#include "documents/user_interaction.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

class DatabaseService;

// The company profile of the settings page: the newest company_settings row, its year end and
// its logo.
namespace company_profile {

// What the logo field shows while the logo is the stored image bytes; never read as a path.
inline const QString stored_logo_marker = QStringLiteral("(Stored in database)");

// The year end as the form shows it: a value holding "/" as stored, "YYYY-MM-DD" as
// dd/mm/yyyy, and "31/12/2024" for anything missing or unreadable.
QString year_end_display_text(const QVariant& stored);

// The refusal of a typed year end ("Missing Date", "Invalid Date"), or none when it is a real
// d/m/yyyy date.
std::optional<UserMessage> check_year_end(const QString& text);

// An address whose scheme is http or https (never downloaded).
bool is_web_address(const QString& path);

struct LogoPathCheck {
    bool valid = false;
    QString message;
};

// Empty and web addresses are valid; a file must exist and have an image extension.
LogoPathCheck validate_logo_path(const QString& path);

// The stored logo bytes of the newest company row; empty when there are none.
QByteArray stored_logo_bytes(DatabaseService& db);

struct LogoStoreResult {
    bool success = false;
    QByteArray bytes;
    QString error;
};

// Stores the file's bytes as the logo of the newest company row (its path cleared), or in a new
// row when there is none. Only bytes that load as an image are stored: anything else leaves the
// old logo and gives the reason.
LogoStoreResult store_logo_file(DatabaseService& db, const QString& file_path);

// The form as the save takes it.
struct CompanyForm {
    QString business_name;
    QString year_end;
    QString default_currency;
    QString logo_field;
    QString company_address;
    QString company_email;
    QString company_website;
    bool show_logo_in_header = true;
    int header_logo_size = 32;
    int invoice_logo_height = 40;
    int invoice_logo_width = 120;
    bool maintain_logo_aspect = true;
};

struct SaveResult {
    bool saved = false;
    UserMessage message;
};

// Checks the form (logo path, then year end) and updates the newest company row. The stored
// logo bytes stay: an empty field or the marker saves no path while bytes exist.
SaveResult save_company_settings(DatabaseService& db, const CompanyForm& form);

}  // namespace company_profile
