#include "support/pdf_tools.h"

#include <QProcess>
#include <QRegularExpression>

namespace testing_support {

namespace {

QString _run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

QString pdf_text(const QString& pdf_path, const QRectF& area)
{
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (area.isValid()) {
        // At pdftotext's default 72 dpi a pixel is a point.
        arguments << QStringLiteral("-x") << QString::number(qRound(area.x())) << QStringLiteral("-y")
                  << QString::number(qRound(area.y())) << QStringLiteral("-W")
                  << QString::number(qRound(area.width())) << QStringLiteral("-H")
                  << QString::number(qRound(area.height()));
    }
    arguments << pdf_path << QStringLiteral("-");
    return _run(QStringLiteral("pdftotext"), arguments);
}

PdfInfo pdf_info(const QString& pdf_path)
{
    const QString out = _run(QStringLiteral("pdfinfo"), {pdf_path});
    PdfInfo info;
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                           QRegularExpression::MultilineOption)
            .match(out);
    if (size.hasMatch())
        info.page_size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

}  // namespace testing_support
