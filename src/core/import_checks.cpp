/*
 * Gives imports their checks on rows and the wording of their messages. RepeatedKeys groups lines
 * by key, with a RowList for each key that counts all its lines but keeps only the first few, and
 * hands out each repeated key's message once. ImportSteps thins out progress calls and remembers a
 * cancellation.
 */
#include "core/import_checks.h"

#include "core/amount_text.h"
#include "core/message_lists.h"

#include <utility>

bool is_blank_row(const QStringList& cells)
{
    for (const QString& cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

void RowList::add(int line)
{
    if (first_.size() < kNamed)
        first_.append(line);
    ++count_;
}

QString RowList::text() const
{
    // At least one line must have been added, since takeLast below needs an entry.
    if (count_ == 1)
        return QStringLiteral("row ") + QString::number(first_.first());
    QStringList numbers;
    for (const int line : first_)
        numbers << QString::number(line);
    if (count_ <= kNamed) {
        const QString last = numbers.takeLast();
        return QStringLiteral("rows ") + numbers.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    // Four are kept because four are still listed in full; beyond that three are named. Rows 2 to
    // 6 give "rows 2, 3, 4 … and 2 more".
    const int named = kNamed - 1;
    return QStringLiteral("rows ") + numbers.mid(0, named).join(QStringLiteral(", ")) + QStringLiteral(" … and ") +
           format_amount(count_ - named, 0) + QStringLiteral(" more");
}

RepeatedKeys::RepeatedKeys(const QVector<KeyedRow>& rows, const QString& what) : what_(what)
{
    QHash<QString, int> place_of;
    // A key's first row cannot be known as repeated until a later one turns up, so lines are
    // gathered here and sorted out in a second pass.
    QVector<std::pair<int, int>> keyed_lines;
    keyed_lines.reserve(rows.size());
    for (const KeyedRow& row : rows) {
        if (row.key.isEmpty())
            continue;
        auto place = place_of.constFind(row.key);
        if (place == place_of.constEnd()) {
            place = place_of.insert(row.key, keys_.size());
            keys_.append({row.shown.isEmpty() ? row.key : row.shown, {}});
        }
        keys_[*place].rows.add(row.line);
        keyed_lines.append({row.line, *place});
    }
    for (const auto& [line, place] : keyed_lines) {
        if (keys_.at(place).rows.count() > 1)
            key_of_line_.insert(line, place);
    }
}

RepeatedKeys RepeatedKeys::of_cells(const QVector<QStringList>& rows, int column, const QString& what)
{
    QVector<KeyedRow> keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        keys.append({rows.at(i).value(column).trimmed(), i + 2});
    return RepeatedKeys(keys, what);
}

QString RepeatedKeys::take_problem(int line)
{
    const auto place = key_of_line_.constFind(line);
    if (place == key_of_line_.constEnd())
        return QString();
    Key& key = keys_[*place];
    // With one code on rows 3 and 5, whichever line asks first gets the message and the other gets
    // empty text, though contains() stays true for both.
    if (key.told)
        return QString();
    key.told = true;
    return what_ + QLatin1Char(' ') + key.shown + QStringLiteral(" is on ") + key.rows.text() +
           QStringLiteral("; none of them is imported");
}

QString listed_errors_text(const QStringList& errors, int listed)
{
    if (errors.isEmpty())
        return QString();
    return QString::number(errors.size()) + QStringLiteral(" error(s) occurred.\n\nFirst:\n") +
           listed_items(errors, listed, QStringLiteral("\n"), QStringLiteral("."));
}

QString cell_length_error(const QString& cell_name, const QString& text, int limit)
{
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() <= limit)
        return QString();
    return QStringLiteral("%1 is %2 characters long; it may hold at most %3")
        .arg(cell_name, QString::number(text.size()), QString::number(limit));
}

QString echoed_cell(const QString& text)
{
    // The limit includes the dots: 41 characters become the first 37 and "...".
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
    // The first call reports, as next_ starts at 0, and so does any call with `done` at the total
    // or beyond. For 1,000 rows the step is 10; below 100 rows qMax holds it at 1.
    if (!progress_ || (done < next_ && done < total_))
        return true;
    next_ = done + qMax(1, total_ / 100);
    cancelled_ = !progress_(done, total_);
    return !cancelled_;
}
