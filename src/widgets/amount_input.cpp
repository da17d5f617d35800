#include "widgets/amount_input.h"

#include "storage/money.h"

#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>

namespace {

// The characters the cursor keeps its place by: those that survive the rewrite.
bool _counts_for_cursor(QChar c) { return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'); }

int _counted_before(const QString& text, int position)
{
    int count = 0;
    for (int i = 0; i < qMin(position, text.size()); ++i) {
        if (_counts_for_cursor(text.at(i)))
            ++count;
    }
    return count;
}

// Just after the character of `text` at which `count` counted characters are reached; the end
// when they never are. A count of 0 gives the place after the first character.
int _position_after_counted(const QString& text, int count)
{
    int seen = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (_counts_for_cursor(text.at(i)))
            ++seen;
        if (seen >= count)
            return i + 1;
    }
    return text.size();
}

bool _is_number_type(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

}  // namespace

AmountInput::AmountInput(const QString& placeholder, const QString& initial_value, double min_val, double max_val,
                         int decimals, QWidget* parent)
    : QLineEdit(parent), _min_val(min_val), _max_val(max_val), _decimals(decimals)
{
    auto* validator = new QDoubleValidator(_min_val, _max_val, _decimals, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // Fixed, so that "1,234.50" is what may be typed under any locale of the machine.
    validator->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    setValidator(validator);

    setPlaceholderText(placeholder);
    setMinimumHeight(28);
    setStyleSheet(QStringLiteral("padding: 5px; font-size: 13px;"));

    if (!initial_value.isEmpty() && initial_value != QLatin1String("0.00")) {
        const std::optional<double> initial = read_amount(clean_amount_text(initial_value));
        setText(initial ? format_amount(*initial, _decimals) : initial_value);
    } else {
        setText(QStringLiteral("0.00"));
    }
    _initialized = true;
    // Connected last in the constructor, so it runs before any observer connected later.
    connect(this, &QLineEdit::textChanged, this, &AmountInput::_format_text);
}

QString AmountInput::clean_amount_text(const QString& text)
{
    QString cleaned = text;
    for (const QChar c : {QChar(u','), QChar(u'£'), QChar(u'$'), QChar(u'€')})
        cleaned.remove(c);
    return cleaned.trimmed();
}

std::optional<double> AmountInput::read_amount(const QString& cleaned)
{
    bool ok = false;
    // QString::toDouble reads the C locale's form (a point for decimals) whatever the locale.
    const double number = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

double AmountInput::value() const
{
    const QString cleaned = clean_amount_text(text());
    if (cleaned.isEmpty())
        return 0.0;
    return read_amount(cleaned).value_or(0.0);
}

void AmountInput::setValue(const QVariant& value)
{
    std::optional<double> number;
    if (_is_number_type(value)) {
        number = value.toDouble();
        if (!std::isfinite(*number))
            number.reset();
    } else if (value.userType() == QMetaType::QString) {
        number = read_amount(clean_amount_text(value.toString()));
    }
    // Anything else shows zero, brought to the field's limits.
    set_text_unformatted(format_amount(_clamped(number.value_or(0.0)), _decimals));
}

void AmountInput::set_text_unformatted(const QString& text)
{
    const bool was_formatting = _is_formatting;
    _is_formatting = true;
    setText(text);
    _is_formatting = was_formatting;
}

void AmountInput::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The first key typed replaces the amount.
    selectAll();
}

void AmountInput::keyPressEvent(QKeyEvent* event)
{
    // The formatter always shows a point and every decimal, so the validator would refuse both
    // of these keys: a second point, and a digit beyond the last decimal.
    const QString typed = event->text();
    const QString shown = text();
    const int point = shown.indexOf(QLatin1Char('.'));
    if (!isReadOnly() && !hasSelectedText() && typed.size() == 1 && point >= 0) {
        if (typed == QLatin1String(".")) {
            setCursorPosition(point + 1);
            event->accept();
            return;
        }
        const int cursor = cursorPosition();
        if (typed.at(0).isDigit() && cursor > point && cursor < shown.size() && shown.at(cursor).isDigit()
            && shown.size() - point - 1 >= _decimals)
            setSelection(cursor, 1);
    }
    QLineEdit::keyPressEvent(event);
}

double AmountInput::_clamped(double value) const
{
    if (value < _min_val)
        return _min_val;
    if (value > _max_val)
        return _max_val;
    return value;
}

void AmountInput::_format_text(const QString& text)
{
    if (_is_formatting || !_initialized)
        return;
    const int cursor = cursorPosition();
    const QString cleaned = clean_amount_text(text);
    // An emptied field, or one begun with a point or a minus sign, is left to the user.
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String("-"))
        return;
    const std::optional<double> number = read_amount(cleaned);
    if (!number)
        return;

    const QString formatted = format_amount(_clamped(*number), _decimals);
    const int counted = _counted_before(text, cursor);
    _is_formatting = true;
    setText(formatted);
    setCursorPosition(_position_after_counted(formatted, counted));
    _is_formatting = false;
}
