#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// A ZIP archive written with deflate compression. Members are gathered first and written by
// `write`: into a temporary file beside the target, renamed into place only when every member
// went in, so a failed archive leaves no half-written file behind.
class ZipArchiveWriter {
public:
    // A file stored under `name` ("/" between folders), with its Unix permissions kept so that
    // an executable stays executable when unpacked.
    void add_file(const QString& source_path, const QString& name);
    void add_data(const QString& name, const QByteArray& data);
    int member_count() const { return members_.size(); }

    // False with the reason in `error` when the archive could not be written.
    bool write(const QString& target_path, QString* error = nullptr);

private:
    struct Member {
        QString name;
        QString source_path;
        QByteArray data;
    };
    QVector<Member> members_;
};

// The member names of an archive in their stored order; empty when it cannot be read.
QStringList zip_member_names(const QString& archive_path);
