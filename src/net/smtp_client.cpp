/*
 * Sends mail and tests logins over SMTP through libcurl. Both operations first check their input
 * and the server without any connection, then build an SmtpSession, add their own options to its
 * handle and call run(). That performs the transfer and turns curl's code, the reply code and the
 * collected server lines into an SmtpResult, so failures come back as values. run() also releases
 * the handle, which makes a session good for one use, and the lists given to the handle must live
 * until then.
 */
#include "net/smtp_client.h"

#include "core/dates.h"

#include "net/curl_setup.h"
#include "net/network_policy.h"

#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace {

// Server replies kept for the caller; a chatty or hostile server cannot make it grow further.
constexpr int kMaxReplyBytes = 64 * 1024;
// UTF-8 bytes per encoded word: 45 bytes are 60 base64 characters, which with "=?UTF-8?B?"
// and "?=" stays within the 75 characters a MIME word may have.
constexpr int kEncodedWordBytes = 45;

struct CurlHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlMimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using CurlHandle = std::unique_ptr<CURL, CurlHandleDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;
using CurlMime = std::unique_ptr<curl_mime, CurlMimeDeleter>;

void append(CurlList& list, const QByteArray& line)
{
    // On failure curl_slist_append() returns null and leaves the old list intact, so the line is
    // dropped and the list stays valid. On success it returns the head, usually the pointer
    // already held; without release(), reset() would free the list just extended.
    if (curl_slist* longer = curl_slist_append(list.get(), line.constData())) {
        (void)list.release();
        list.reset(longer);
    }
}

// Claims every byte as handled, since libcurl aborts a transfer whose callback reports fewer.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

size_t collect_reply(char* data, size_t size, size_t count, void* user)
{
    auto* reply = static_cast<QByteArray*>(user);
    const size_t bytes = size * count;
    // With 65,000 bytes held there is room for 536 more; the rest of a longer line is cut off.
    const int room = kMaxReplyBytes - reply->size();
    if (room > 0)
        reply->append(data, static_cast<int>(qMin(bytes, static_cast<size_t>(room))));
    // The full count even when text was cut, or libcurl would fail the transfer over a long reply.
    return bytes;
}

// Tabs, line breaks and DEL fall outside the range as well as non-ASCII letters. An empty text
// passes.
bool is_printable_ascii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// RFC 2047 words, folded onto continuation lines.
QByteArray encode_words(const QString& text)
{
    QVector<QByteArray> chunks;
    QByteArray chunk;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is taken as one piece, so no character is split between two encoded
        // words and each word decodes by itself.
        const int length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray piece = text.mid(i, length).toUtf8();
        // The chunk is closed before it would overflow: of twenty "€" signs at 3 bytes each,
        // fifteen fill the first word's 45 bytes and five go into a second.
        if (chunk.size() + piece.size() > kEncodedWordBytes) {
            chunks.append(chunk);
            chunk.clear();
        }
        chunk += piece;
        i += length;
    }
    if (!chunk.isEmpty())
        chunks.append(chunk);
    QByteArray words;
    for (const QByteArray& part : chunks) {
        // A line break followed by a space continues a header. Readers drop the white space
        // between neighbouring encoded words, so the text joins up without gaps.
        if (!words.isEmpty())
            words += "\r\n ";
        words += "=?UTF-8?B?" + part.toBase64() + "?=";
    }
    return words;
}

QByteArray quoted_string(const QString& text)
{
    QString escaped = text;
    // Backslashes go first; the other way round, the ones added before quotes would be doubled
    // themselves.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return '"' + escaped.toLatin1() + '"';
}

QByteArray header_text(const QString& text)
{
    return is_printable_ascii(text) ? text.toLatin1() : encode_words(text);
}

QByteArray display_name(const QString& name)
{
    // Encoded words are not recognised inside a quoted string, so such a name is returned without
    // quotes.
    if (!is_printable_ascii(name))
        return encode_words(name);
    // Characters with a meaning of their own in an address header. Unquoted, the comma in "Smith,
    // Ann" would end one address and begin another.
    static const QRegularExpression specials(QStringLiteral("[()<>\\[\\]:;@\\\\,.\"]"));
    return name.contains(specials) ? quoted_string(name) : name.toLatin1();
}

QByteArray date_header()
{
    return "Date: " + rfc2822_date(QDateTime::currentDateTime()).toLatin1();
}

QByteArray attachment_disposition(const QString& file_name)
{
    // A plain name goes into a quoted string; any other uses the extended parameter form,
    // percent-encoded UTF-8 after the character set, so "é" becomes %C3%A9. The characters passed
    // to toPercentEncoding() are left as they are.
    if (is_printable_ascii(file_name))
        return "Content-Disposition: attachment; filename=" + quoted_string(file_name);
    return "Content-Disposition: attachment; filename*=UTF-8''" +
           file_name.toUtf8().toPercentEncoding("!#$&+^`|");
}

QByteArray crlf_text(const QString& text)
{
    QString normalised = text;
    // All line ends are first brought down to a single "\n", so the last step cannot turn an
    // existing "\r\n" into "\r\r\n". "a\r\nb\rc" comes out as "a\r\nb\r\nc".
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return normalised.toUtf8();
}

// The host as it goes into a URL, or empty when it cannot be a server name.
QByteArray url_host(const QString& host)
{
    QString name = host;
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    // Literal addresses skip the name check. IPv6 gets its brackets back, as its colons would
    // otherwise run into the port in the URL.
    const QHostAddress address(name);
    if (!address.isNull()) {
        if (address.protocol() == QAbstractSocket::IPv6Protocol)
            return '[' + name.toLatin1() + ']';
        return name.toLatin1();
    }
    // toAce() turns an international name into its ASCII "xn--" form and gives nothing when it
    // cannot. The pattern then keeps out characters such as "/", "@" and ":", which would change
    // how the URL is split.
    const QByteArray ace = QUrl::toAce(name);
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*\\.?$"));
    if (ace.isEmpty() || !valid.match(QString::fromLatin1(ace)).hasMatch())
        return QByteArray();
    return ace;
}

SmtpResult refused(SmtpFailure failure, const QString& text)
{
    SmtpResult result;
    result.failure = failure;
    result.error_text = text;
    return result;
}

// A session on one handle: the options every use shares, and the reading of the outcome.
class SmtpSession {
public:
    SmtpSession(const SmtpServerSettings& server, const QByteArray& host) : handle_(curl_easy_init())
    {
        // Cleared first, so run() can tell whether libcurl wrote a message. When no handle could
        // be made the options are skipped and run() reports it.
        error_buffer_[0] = '\0';
        if (!handle_)
            return;
        CURL* h = handle_.get();
        const bool implicit = server.security == SmtpSecurity::ImplicitTls;
        const QByteArray url = QByteArray(implicit ? "smtps://" : "smtp://") + host + ':' +
                               QByteArray::number(server.port);
        // libcurl copies string options, so the local URL, user name and password may go out of
        // scope after the calls.
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // CURLUSESSL_ALL makes the transfer fail when STARTTLS cannot be had instead of going on
        // unencrypted; run() reports that as StartTlsUnavailable.
        curl_easy_setopt(h, CURLOPT_USE_SSL,
                         server.security == SmtpSecurity::Plain ? static_cast<long>(CURLUSESSL_NONE)
                                                                : static_cast<long>(CURLUSESSL_ALL));
        curl_setup::apply_tls_options(h, server.tls);
        // Keeps libcurl from using signals for its time-outs, which does not mix with threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.connect_timeout_seconds));
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(server.reply_timeout_seconds));
        curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(server.total_timeout_seconds));
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer_);
        // For SMTP, libcurl passes the server's reply lines to the header callback; run() works
        // from the text gathered here.
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &collect_reply);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply_);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
        // Without a user name no credentials are set, so no login is attempted.
        if (!server.username.isEmpty()) {
            const QByteArray username = server.username.toUtf8();
            const QByteArray password = server.password.toUtf8();
            curl_easy_setopt(h, CURLOPT_USERNAME, username.constData());
            curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        }
    }

    CURL* handle() const { return handle_.get(); }

    SmtpResult run()
    {
        if (!handle_)
            return refused(SmtpFailure::Network, QStringLiteral("Cannot start a network session."));
        const CURLcode code = curl_easy_perform(handle_.get());
        SmtpResult result;
        long reply_code = 0;
        curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &reply_code);
        // Reply code and text are taken while the handle is still alive; lines that arrive while
        // the session is being closed stay out of the result.
        const QByteArray reply = reply_;
        const QString curl_error = error_buffer_[0] ? QString::fromUtf8(error_buffer_)
                                                    : QString::fromUtf8(curl_easy_strerror(code));
        // Ends the session (QUIT) while the message parts it may still refer to are alive.
        handle_.reset();
        result.reply_code = static_cast<int>(reply_code);
        result.server_reply = QString::fromUtf8(reply).trimmed();
        const QStringList lines = result.server_reply.split(QRegularExpression(QStringLiteral("\r?\n")));
        // In a multi-line reply each line but the last has a hyphen after the code, so both
        // "250-STARTTLS" and "250 STARTTLS" must match.
        static const QRegularExpression starttls(QStringLiteral("^250[ -]STARTTLS\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        for (const QString& line : lines) {
            if (starttls.match(line).hasMatch())
                result.starttls_offered = true;
        }
        if (code == CURLE_OK)
            return result;

        result.error_text = curl_error;
        const QString last_line = lines.isEmpty() ? QString() : lines.last().trimmed();
        // The server's own last line, such as "550 No such user", is added only when it was a
        // refusal and curl's message does not already quote it.
        if (result.reply_code >= 400 && !last_line.isEmpty() && !result.error_text.contains(last_line))
            result.error_text += QStringLiteral(" (") + last_line + QLatin1Char(')');

        const QString first_line = lines.isEmpty() ? QString() : lines.first();
        // An SMTP server opens with 220. This comes before the curl codes because any other
        // opening explains the failure better than they do; when nothing at all was received, the
        // codes decide.
        if (!first_line.isEmpty() && !first_line.startsWith(QLatin1String("220")))
            result.failure = SmtpFailure::BadGreeting;
        else if (code == CURLE_LOGIN_DENIED) {
            result.failure = SmtpFailure::AuthenticationFailed;
            result.error_text = last_line.isEmpty() ? QStringLiteral("Login refused")
                                                    : QStringLiteral("Login refused (") + last_line + QLatin1Char(')');
        }
        else if (code == CURLE_USE_SSL_FAILED)
            result.failure = SmtpFailure::StartTlsUnavailable;
        else if (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR)
            result.failure = SmtpFailure::ConnectionLost;
        else
            result.failure = SmtpFailure::Network;
        return result;
    }

private:
    // libcurl keeps raw pointers to reply_ and error_buffer_, so a session must stay where it was
    // built until run() has released the handle.
    CurlHandle handle_;
    QByteArray reply_;
    char error_buffer_[CURL_ERROR_SIZE];
};

}  // namespace

// The port outranks the setting: 465 gives implicit TLS and 587 gives STARTTLS even with use_tls
// off. Port 25 follows use_tls.
SmtpSecurity smtp_security_for(int port, bool use_tls)
{
    if (port == 465)
        return SmtpSecurity::ImplicitTls;
    if (port == 587 || use_tls)
        return SmtpSecurity::StartTls;
    return SmtpSecurity::Plain;
}

SmtpClient::SmtpClient(SmtpServerSettings server) : server_(std::move(server))
{
    // libcurl's global set-up has to come before the first handle, and sessions are only made by
    // methods of a constructed client.
    curl_setup::ensure_global_init();
}

QString SmtpClient::plain_login_refused_text()
{
    return QStringLiteral("Refusing to send your password over an unencrypted connection. "
                          "Turn on 'Use TLS' in Settings > Email Settings.");
}

QString SmtpClient::login_not_offered_text()
{
    return QStringLiteral("The server offered no login: it took the session without asking for the user name and "
                          "password, so they were not checked.");
}

QString SmtpClient::header_line_break_text()
{
    return QStringLiteral("Invalid email header: line breaks are not allowed in addresses, names or subjects.");
}

bool SmtpClient::has_line_break(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A check of form, not of existence: one "@" with something on both sides and none of the
// characters that would need quoting, so the address can stand between angle brackets as it is.
// "a@b" passes, as no dot is required.
bool SmtpClient::is_plain_address(const QString& address)
{
    static const QRegularExpression plain(
        QStringLiteral("^[^\\s@<>(),;:\"\\[\\]\\\\]+@[^\\s@<>(),;:\"\\[\\]\\\\]+$"));
    return plain.match(address).hasMatch();
}

namespace {

// The checks made before any connection: the server must be a server, a login never goes
// over a plain connection off this machine, and the process's network policy holds.
std::optional<SmtpResult> check_server(const SmtpServerSettings& server, QByteArray& host)
{
    // An empty optional means go ahead, with `host` filled in for the URL. The later checks use
    // server.host as entered, not the converted name.
    if (SmtpClient::has_line_break(server.host) || server.port < 1 || server.port > 65535)
        return refused(SmtpFailure::InvalidServer,
                       QStringLiteral("'%1:%2' is not a valid SMTP server.").arg(server.host).arg(server.port));
    host = url_host(server.host);
    if (host.isEmpty())
        return refused(SmtpFailure::InvalidServer,
                       QStringLiteral("'%1' is not a valid SMTP server name.").arg(server.host));
    // Judged by the security mode and not by what the server offers, so the password is refused
    // before a connection exists. A plain login to "localhost" is let through.
    if (server.security == SmtpSecurity::Plain && !server.username.isEmpty() &&
        !network_policy::is_loopback_host(server.host))
        return refused(SmtpFailure::PlainLoginRefused, SmtpClient::plain_login_refused_text());
    if (!network_policy::is_host_allowed(server.host))
        return refused(SmtpFailure::HostNotAllowed,
                       QStringLiteral("Connections to %1 are not allowed here.").arg(server.host));
    return std::nullopt;
}

}  // namespace

SmtpResult SmtpClient::test_login() const
{
    QByteArray host;
    if (auto refusal = check_server(server_, host))
        return *refusal;
    SmtpSession session(server_, host);
    if (CURL* h = session.handle()) {
        // A NOOP after the login, so the session ends with a normal QUIT (a connect-only
        // handle just drops the connection).
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    }
    SmtpResult result = session.run();
    // 235 is the server's "authentication successful"; without it the user name and password
    // were never put to the server.
    static const QRegularExpression accepted(QStringLiteral("^235[ -]"), QRegularExpression::MultilineOption);
    // A successful session alone does not prove the login, so a 235 line is looked for anywhere in
    // the collected replies. A run that failed keeps its own reason, and without a user name there
    // is nothing to confirm.
    if (result.ok() && !server_.username.isEmpty() && !accepted.match(result.server_reply).hasMatch()) {
        result.failure = SmtpFailure::LoginNotOffered;
        result.error_text = login_not_offered_text();
    }
    return result;
}

SmtpResult SmtpClient::send(const SmtpMessage& message) const
{
    // A line break inside one of these values would end its header and start another: a subject of
    // "Hi\r\nBcc: ..." would add a recipient line. The body is left out, as it may have many
    // lines.
    bool line_break = has_line_break(message.from_address) || has_line_break(message.from_name) ||
                      has_line_break(message.to_address) || has_line_break(message.subject);
    for (const SmtpAttachment& attachment : message.attachments)
        line_break = line_break || has_line_break(attachment.file_name);
    if (line_break)
        return refused(SmtpFailure::InvalidHeader, header_line_break_text());
    // Trimmed only after the line-break check, so a recipient ending in a newline is refused while
    // one with spaces around it is accepted. The sender is not trimmed, and a space in it fails
    // the address check.
    const QString to_address = message.to_address.trimmed();
    for (const QString& address : {to_address, message.from_address}) {
        if (!is_plain_address(address))
            return refused(SmtpFailure::InvalidAddress,
                           QStringLiteral("'%1' is not a valid e-mail address.").arg(address));
    }

    QByteArray host;
    if (auto refusal = check_server(server_, host))
        return *refusal;
    SmtpSession session(server_, host);
    CURL* h = session.handle();
    // The options below need a handle; run() supplies the failure result for a missing one.
    if (!h)
        return session.run();

    const QByteArray from_address = message.from_address.toUtf8();
    const QByteArray to = to_address.toUtf8();
    // Sender and recipient of the envelope, which the server acts on; the From and To headers
    // further down are part of the message itself.
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, QByteArray('<' + from_address + '>').constData());
    CurlList recipients(curl_slist_append(nullptr, QByteArray('<' + to + '>').constData()));
    // libcurl does not copy lists: recipients, like headers and the message parts below, must
    // outlive the transfer. They are declared after the session and so destroyed before it, which
    // works because run() releases the handle while they still exist.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());

    QByteArray from = from_address;
    const QString from_name = message.from_name.trimmed();
    if (!from_name.isEmpty())
        from = display_name(from_name) + " <" + from_address + '>';
    CurlList headers;
    append(headers, date_header());
    append(headers, "From: " + from);
    append(headers, "To: " + to);
    append(headers, "Subject: " + header_text(message.subject));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    CurlMime mime(curl_mime_init(h));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const QByteArray body = crlf_text(message.body);
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    // Keeps lines short and the body in 7-bit characters, whatever the text contains.
    curl_mime_encoder(text, "quoted-printable");
    for (const SmtpAttachment& attachment : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // curl_mime_data() copies the bytes, and the explicit size keeps NUL bytes in a binary
        // file from ending it early.
        curl_mime_data(part, attachment.data.constData(), static_cast<size_t>(attachment.data.size()));
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
        // The final 1 hands the list to the part, which frees it along with itself; a CurlList
        // here would free it twice.
        curl_mime_headers(part, curl_slist_append(nullptr, attachment_disposition(attachment.file_name).constData()), 1);
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    return session.run();
}
