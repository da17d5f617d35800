/*
 * Packs queued files and in-memory bytes into a ZIP through libzip, and reads member names back
 * from an existing archive. Adding a member just appends to a list; the disk is not touched until
 * the write. The write opens a ".part" file, hands the members to libzip in queue order and leaves
 * the compressing to the close, after which the result replaces the target. The queue is not
 * emptied, so a second write packs the same members again.
 */
#include "installation/zip_archive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <zip.h>

#include <list>

namespace {

QString zip_error_text(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

}  // namespace

void ZipArchiveWriter::add_file(const QString& source_path, const QString& name)
{
    members_.append({name, source_path, {}});
}

void ZipArchiveWriter::add_data(const QString& name, const QByteArray& data)
{
    members_.append({name, QString(), data});
}

bool ZipArchiveWriter::write(const QString& target_path, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString partial = target_path + QStringLiteral(".part");
    QFile::remove(partial);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        // There is no archive handle to ask for the reason, so the code is turned into text
        // through a temporary error object, released once the text is copied.
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return fail(QStringLiteral("Could not create %1: %2").arg(target_path, text));
    }
    // libzip reads buffers only when the archive is closed.
    std::list<QByteArray> buffers;
    for (const Member& member : members_) {
        zip_source_t* source = nullptr;
        mode_t mode = S_IFREG | 0644;
        if (member.source_path.isEmpty()) {
            // A list never moves its elements, so the pointer given to libzip stays valid until
            // the close; the final 0 leaves the memory with the list.
            buffers.push_back(member.data);
            source = zip_source_buffer(archive, buffers.back().constData(),
                                       static_cast<zip_uint64_t>(buffers.back().size()), 0);
        } else {
            const QFileInfo info(member.source_path);
            if (!info.isFile()) {
                zip_discard(archive);
                QFile::remove(partial);
                return fail(QStringLiteral("File not found: %1").arg(member.source_path));
            }
            struct stat status {};
            if (::stat(QFile::encodeName(member.source_path).constData(), &status) == 0)
                mode = S_IFREG | (status.st_mode & 07777);
            source = zip_source_file(archive, QFile::encodeName(member.source_path).constData(), 0, -1);
        }
        if (!source) {
            const QString text = zip_error_text(archive);
            zip_discard(archive);
            QFile::remove(partial);
            return fail(text);
        }
        // A successful add hands the source to the archive, so it is freed here on failure only.
        // When a name was queued twice, the later member replaces the earlier one.
        const zip_int64_t index =
            zip_file_add(archive, member.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            const QString text = zip_error_text(archive);
            zip_discard(archive);
            QFile::remove(partial);
            return fail(text);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        // The Unix mode goes in the upper 16 bits: an executable's 0100755 is stored as
        // 0x81ED0000.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(mode) << 16);
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) != 0) {
        const QString text = zip_error_text(archive);
        zip_discard(archive);
        QFile::remove(partial);
        return fail(text);
    }
    // QFile::rename refuses to replace an existing file.
    QFile::remove(target_path);
    if (!QFile::rename(partial, target_path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("Could not move the archive to %1").arg(target_path));
    }
    return true;
}

QStringList zip_member_names(const QString& archive_path)
{
    QStringList names;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archive_path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
    zip_discard(archive);
    return names;
}
