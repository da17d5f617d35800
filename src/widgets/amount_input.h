#pragma once

#include <QLineEdit>
#include <QVariant>

#include <optional>

// The program's money field: a one-line field that shows the amount as "1,234.50" while the
// user types, with a fixed number of decimals and limits.
//
//     auto* amount = new AmountInput();                      // 0.00, from 0 to 999,999,999
//     auto* transfer = new AmountInput("0.00", "0.01", 0.01); // never below 0.01
//     amount->setValue(1234.567);                            // shows 1,234.57
//     double pounds = amount->value();                       // 1234.57
//
// Typing: the field gains focus with its text selected, so the first key replaces the amount;
// every change of the text (typing, pasting, deleting, setText) is read as a number, clamped to
// the limits and written back grouped in threes with exactly `decimals()` decimals, the cursor
// kept after the same digit. An emptied field stays empty and reads 0. Keys that would make the
// text no number of the field's kind (a letter, a second point, too many decimals, a minus sign
// when the minimum is not below zero, more integer digits than the maximum has) are refused.
//
// A point typed while the amount already shows one steps the cursor past it, and with every
// decimal shown a digit typed among them replaces the next one, so "12.50" typed reads 12.50.
//
// Typed text and text read by value() always use a comma for thousands and a point for decimals
// (English, United Kingdom), whatever the machine's or the application's locale.
//
// Observers of textChanged should read value(), not the signal's argument: when the field
// rewrites what was typed, an observer is called twice (first with the rewritten text, then with
// the text as typed), and the field already holds the rewritten text both times.
//
// A wrapper that shows a currency sign before the amount overrides value() and setValue() and
// writes its own text through set_text_unformatted(), which the live formatting leaves alone.
class AmountInput : public QLineEdit {
    Q_OBJECT
public:
    static constexpr double kDefaultMaximum = 999999999.0;

    // `initial_value` is text; anything but "0.00" that reads as a number is shown formatted,
    // but not clamped ("-5" shows -5.00 even with a minimum of 0).
    explicit AmountInput(const QString& placeholder = QStringLiteral("0.00"),
                         const QString& initial_value = QStringLiteral("0.00"), double min_val = 0.0,
                         double max_val = kDefaultMaximum, int decimals = 2, QWidget* parent = nullptr);

    // The amount shown: 0.0 for an empty field or text that reads as no number. Not clamped
    // and not rounded.
    virtual double value() const;
    // Shows a number, or text that reads as one ("£1,234.50"), clamped to the limits and
    // formatted. Anything else (an invalid QVariant, "abc") shows zero, brought to the limits.
    virtual void setValue(const QVariant& value);

    // Writes the text as it stands, without the live formatting.
    void set_text_unformatted(const QString& text);

    double minimum() const { return _min_val; }
    double maximum() const { return _max_val; }
    int decimals() const { return _decimals; }

    // Text without commas, "£", "$" and "€", trimmed: what the field reads as a number.
    static QString clean_amount_text(const QString& text);
    // The number in cleaned text; nullopt when it is none (empty, "-", "abc", "nan").
    static std::optional<double> read_amount(const QString& cleaned);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Set while the field (or a wrapper) writes its own text; the formatter then does nothing.
    bool _is_formatting = false;

private:
    // The live formatter, run on every change of the text.
    void _format_text(const QString& text);
    double _clamped(double value) const;

    double _min_val;
    double _max_val;
    int _decimals;
    bool _initialized = false;
};
