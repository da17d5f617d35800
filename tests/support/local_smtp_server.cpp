/*
 * Runs a Python SMTP server as a child process and reads what it received from files in a shared
 * temporary folder. The constructor makes a certificate there, starts the script in the chosen
 * mode and blocks until a PORT line arrives; every early return leaves the port at 0 and a reason
 * in start_error_. Messages and connections are then counted and read from the folder, without any
 * exchange with the child. The child's printed text gathers in output_, filled first by the start
 * loop and later by server_output().
 */
#include "support/local_smtp_server.h"

#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace testing_support {

namespace {
const int kStartTimeoutMs = 30000;
}

LocalSmtpServer::LocalSmtpServer(Mode mode, const QString& username, const QString& password)
{
    if (!dir_.isValid()) {
        start_error_ = QStringLiteral("no temporary folder");
        return;
    }
    QString error;
    certificate_ = make_self_signed_certificate(dir_.path(), &error);
    if (!certificate_.valid()) {
        start_error_ = error;
        return;
    }

    // The script takes the mode as a word on its command line; HangUp is what remains when no
    // other mode matches.
    const QString mode_name = mode == Mode::Plain            ? QStringLiteral("plain")
                              : mode == Mode::StartTls       ? QStringLiteral("starttls")
                              : mode == Mode::ImplicitTls    ? QStringLiteral("implicit")
                              : mode == Mode::NoAuth         ? QStringLiteral("no-auth")
                              : mode == Mode::RefuseGreeting ? QStringLiteral("refuse-greeting")
                                                             : QStringLiteral("hang-up");
    const QString script = QStringLiteral(CORVELLA_SOURCE_ROOT "/tests/support/local_smtp_server.py");
    // Merged, so that error text such as a Python traceback lands in output_ together with the
    // normal log.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // The -u option turns off Python's output buffering; without it the PORT line could sit in the
    // child's buffer while the loop below waits.
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-u"), script, mode_name, certificate_.certificate_file,
                    certificate_.key_file, username, password, dir_.path()});
    if (!process_.waitForStarted(kStartTimeoutMs)) {
        start_error_ = QStringLiteral("python3 did not start");
        return;
    }
    while (port_ == 0) {
        // Lines already received are looked for first, because waitForReadyRead() waits for new
        // data only.
        if (!process_.canReadLine() && !process_.waitForReadyRead(kStartTimeoutMs)) {
            start_error_ = QStringLiteral("no port from the server: ") + QString::fromLocal8Bit(output_);
            return;
        }
        // The port may come after other lines, so each complete line is kept and checked: "PORT
        // 2525" gives 2525 from the text after its first five characters.
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine();
            output_ += line;
            if (line.startsWith("PORT "))
                port_ = line.mid(5).trimmed().toInt();
        }
    }
}

LocalSmtpServer::~LocalSmtpServer()
{
    if (process_.state() != QProcess::NotRunning) {
        // A polite request first; the child is killed only if it still runs five seconds later.
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

int LocalSmtpServer::message_count() const
{
    return QDir(dir_.path()).entryList({QStringLiteral("msg-*.json")}, QDir::Files).size();
}

QJsonObject LocalSmtpServer::message(int n) const
{
    QFile file(dir_.filePath(QStringLiteral("msg-%1.json").arg(n)));
    // A number with no message file gives an empty object, so a test that reads too early sees
    // missing fields and not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray LocalSmtpServer::raw_message(int n) const
{
    QFile file(dir_.filePath(QStringLiteral("msg-%1.eml").arg(n)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int LocalSmtpServer::connection_count() const
{
    QFile file(dir_.filePath(QStringLiteral("connections.log")));
    // Counts line ends, one per logged connection; while there is no log the count is 0.
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

QByteArray LocalSmtpServer::server_output()
{
    // Adds what has arrived since the last read, so each call returns the whole text from the
    // start and not just the new part.
    output_ += process_.readAll();
    return output_;
}

QStringList attachment_names(const QJsonObject& message)
{
    QStringList names;
    // A message without an attachments array gives an empty list; an attachment without a filename
    // still takes its place, as an empty string.
    for (const QJsonValue& attachment : message.value(QStringLiteral("attachments")).toArray())
        names << attachment.toObject().value(QStringLiteral("filename")).toString();
    return names;
}

void use_local_smtp_server(DatabaseService& db, int port, const QString& username, const QString& password)
{
    // The old rows go first, so each mode ends up with exactly one row however often this is
    // called.
    db.execute(QStringLiteral("DELETE FROM email_settings"));
    for (const char* mode : {"live", "demo"})
        db.execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server, smtp_port, smtp_username, "
                                  "smtp_password, use_tls, from_email, from_name) "
                                  "VALUES (?, '127.0.0.1', ?, ?, ?, 1, 'accounts@example.com', 'Books Ltd')"),
                   {QString::fromLatin1(mode), port, username, password});
}

}  // namespace testing_support
