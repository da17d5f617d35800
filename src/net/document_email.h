#pragma once

#include "net/email_service.h"

#include <QString>
#include <QStringList>

// A document sent to its customer or supplier: the stored template of its type fills the texts
// when there is one, else the document's own built-in subject and body do. A document without
// built-in texts (both empty) needs its template: without one the send fails with the
// missing-template text.
struct DocumentEmail {
    QString to;
    QString template_type;
    TemplatePlaceholders placeholders;
    QString subject;
    QString body;
    QStringList attachments;  // in the order they go; missing files are skipped
};

// Throws EmailError with the text for the user.
void send_document_email(EmailService& service, const DocumentEmail& email);
