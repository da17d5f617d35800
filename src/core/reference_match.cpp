#include "core/reference_match.h"

namespace {

bool ends_at_boundary(const QString& text, int end)
{
    return end >= text.size() || !text.at(end).isDigit();
}

}  // namespace

bool starts_with_reference(const QString& text, const QString& reference)
{
    if (reference.isEmpty())
        return false;
    return text.startsWith(reference, Qt::CaseInsensitive) && ends_at_boundary(text, reference.size());
}

bool contains_reference(const QString& text, const QString& reference)
{
    if (reference.isEmpty())
        return false;
    for (int from = text.indexOf(reference, 0, Qt::CaseInsensitive); from >= 0;
         from = text.indexOf(reference, from + 1, Qt::CaseInsensitive)) {
        if (ends_at_boundary(text, from + reference.size()))
            return true;
    }
    return false;
}
