/*
 * Chooses between the stored template and the document's own texts; when both texts are empty it
 * takes the template path regardless, so a missing template raises its error.
 */
#include "net/document_email.h"

void send_document_email(EmailService& service, const DocumentEmail& email)
{
    const bool needs_template = email.subject.isEmpty() && email.body.isEmpty();
    if (needs_template || service.get_email_template(email.template_type))
        service.send_template_email(email.to, email.template_type, email.placeholders, email.attachments);
    else
        service.send_email(email.to, email.subject, email.body, email.attachments);
}
