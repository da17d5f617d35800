/*
 * Runs a Python HTTPS server as a child process and talks to it through files in a temporary
 * folder. The routes go out in routes.json, rewritten in full at every change, and the received
 * requests come back from requests.log, one JSON object per line. The constructor makes the
 * certificate, writes the first routes file, starts the child and blocks until it prints its port.
 * A failure on that path leaves the port at 0 and a message in error_.
 */
#include "support/local_https_server.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace testing_support {
namespace {
QString script_path()
{
    return QStringLiteral(CORVELLA_SOURCE_ROOT "/tests/support/local_https_server.py");
}
}  // namespace

LocalHttpsServer::LocalHttpsServer()
{
    certificate_ = make_self_signed_certificate(dir_.path(), &error_);
    if (!certificate_.valid())
        return;
    // The child is given this file's path, so the file is written first; with no routes set yet it
    // holds an empty JSON object.
    _write_routes();
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {script_path(), QStringLiteral("--cert"), certificate_.certificate_file, QStringLiteral("--key"),
                    certificate_.key_file, QStringLiteral("--routes"), dir_.filePath(QStringLiteral("routes.json")),
                    QStringLiteral("--log"), dir_.filePath(QStringLiteral("requests.log"))});
    // The server prints its port once it listens.
    while (!process_.canReadLine()) {
        // The 30 seconds apply to each wait for output, not to the whole start. The wait also ends
        // when the child exits, and its standard error then goes into the message.
        if (!process_.waitForReadyRead(30000)) {
            error_ = QStringLiteral("HTTPS test server did not start: ")
                     + QString::fromLocal8Bit(process_.readAllStandardError());
            return;
        }
    }
    bool ok = false;
    const int port = QString::fromLatin1(process_.readLine()).trimmed().toInt(&ok);
    if (ok && port > 0)
        port_ = static_cast<quint16>(port);
    else
        error_ = QStringLiteral("HTTPS test server gave no port");
}

LocalHttpsServer::~LocalHttpsServer()
{
    // A failed start may leave no child at all, or one that runs without having given a port, so
    // the process state decides here and not the port.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

QString LocalHttpsServer::base_url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }

void LocalHttpsServer::set_route(const QString& path, int status, const QByteArray& body,
                                 const QMap<QString, QString>& headers)
{
    QVariantMap header_map;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        header_map.insert(it.key(), it.value());
    // The body travels as a JSON string, so it has to be UTF-8 text. Setting a path again replaces
    // its earlier answer.
    routes_.insert(path, QVariantMap{{QStringLiteral("status"), status},
                                     {QStringLiteral("body"), QString::fromUtf8(body)},
                                     {QStringLiteral("headers"), header_map}});
    _write_routes();
}

void LocalHttpsServer::clear_routes()
{
    routes_.clear();
    _write_routes();
}

void LocalHttpsServer::_write_routes()
{
    // Written atomically: the server reads the file at every request.
    QSaveFile file(dir_.filePath(QStringLiteral("routes.json")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject::fromVariantMap(routes_)).toJson());
        file.commit();
    }
}

QVariantList LocalHttpsServer::requests() const
{
    QVariantList result;
    QFile log(dir_.filePath(QStringLiteral("requests.log")));
    if (!log.open(QIODevice::ReadOnly))
        return result;
    // A newline at the end of the log leaves an empty last piece after the split, which the check
    // below drops.
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            result.append(QJsonDocument::fromJson(line).object().toVariantMap());
    }
    return result;
}

QStringList LocalHttpsServer::requested_paths() const
{
    QStringList paths;
    for (const QVariant& request : requests())
        paths.append(request.toMap().value(QStringLiteral("path")).toString());
    return paths;
}

}  // namespace testing_support
