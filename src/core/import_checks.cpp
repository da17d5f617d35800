#include "core/import_checks.h"

#include <QMap>

bool is_blank_row(const QStringList& cells)
{
    for (const QString& cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

QHash<int, QString> repeated_key_errors(const QVector<KeyedRow>& rows, const QString& what)
{
    QMap<QString, QVector<int>> lines_of;
    QHash<QString, QString> shown;
    for (const KeyedRow& row : rows) {
        if (row.key.isEmpty())
            continue;
        lines_of[row.key].append(row.line);
        if (!shown.contains(row.key))
            shown.insert(row.key, row.shown.isEmpty() ? row.key : row.shown);
    }
    QHash<int, QString> errors;
    for (auto it = lines_of.constBegin(); it != lines_of.constEnd(); ++it) {
        const QVector<int>& lines = it.value();
        if (lines.size() < 2)
            continue;
        QStringList numbers;
        for (const int line : lines)
            numbers << QString::number(line);
        const QString last = numbers.takeLast();
        const QString text = what + QLatin1Char(' ') + shown.value(it.key()) + QStringLiteral(" is on rows ") +
                             numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last +
                             QStringLiteral("; none of them is imported");
        for (const int line : lines)
            errors.insert(line, text);
    }
    return errors;
}

QHash<int, QString> repeated_cell_errors(const QVector<QStringList>& rows, int column, const QString& what)
{
    QVector<KeyedRow> keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        keys.append({rows.at(i).value(column).trimmed(), i + 2});
    return repeated_key_errors(keys, what);
}

QString listed_errors_text(const QStringList& errors, int listed)
{
    if (errors.isEmpty())
        return QString();
    QString text = QString::number(errors.size()) + QStringLiteral(" error(s) occurred.\n\nFirst:\n") +
                   errors.mid(0, listed).join(QLatin1Char('\n'));
    if (errors.size() > listed)
        text += QStringLiteral("\n... and ") + QString::number(errors.size() - listed) + QStringLiteral(" more.");
    return text;
}

QString cell_length_error(const QString& cell_name, const QString& text, int limit)
{
    if (text.size() <= limit)
        return QString();
    return QStringLiteral("%1 is %2 characters long; it may hold at most %3")
        .arg(cell_name, QString::number(text.size()), QString::number(limit));
}

QString echoed_cell(const QString& text)
{
    constexpr int kEchoed = 40;
    return text.size() <= kEchoed ? text : text.left(kEchoed - 3) + QStringLiteral("...");
}

QString future_date_error(const QString& cell_name, const QString& text)
{
    return cell_name + QStringLiteral(" '") + echoed_cell(text) + QStringLiteral("' is more than a year after today");
}

ImportSteps::ImportSteps(ImportProgress progress, int total) : progress_(std::move(progress)), total_(total) {}

bool ImportSteps::reached(int done)
{
    if (cancelled_)
        return false;
    if (!progress_ || (done < next_ && done < total_))
        return true;
    next_ = done + qMax(1, total_ / 100);
    cancelled_ = !progress_(done, total_);
    return !cancelled_;
}
