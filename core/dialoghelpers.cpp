/*
 * Implements the shared message boxes and the text and variant conversions. Every box goes through
 * showBox(), which first clears any override cursor and cuts the text to kMaxMessageLength. It
 * then hands a MessageRequest to the dialog service. The parsers walk the QString by hand,
 * character by character, so the syntax they accept does not depend on the locale. TryStrToFloat
 * rewrites the number into C syntax before converting it.
 */
#include "core/dialoghelpers.h"

#include "core/coreerrors.h"
#include "platform/clock.h"
#include "platform/dialogservice.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {

// A box opened during a long operation must not show under an hourglass.
void restoreNormalCursor()
{
    // Only a GUI application has override cursors; with a plain QCoreApplication, or none, nothing
    // is done.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Override cursors stack, so each one set is undone until none remain.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QString cutMessage(const QString &text)
{
    if (text.size() <= kMaxMessageLength)
        return text;
    int n = kMaxMessageLength;
    // Example: with a surrogate pair at positions 999 and 1000, the cut keeps 999 characters
    // instead of 1000, so the pair is dropped whole.
    if (text.at(n - 1).isHighSurrogate())
        --n;   // never split a character in two
    return text.left(n);
}

dialogs::Button showBox(const QString &caption, const QString &text, dialogs::Icon icon, dialogs::Buttons buttons,
                        dialogs::Button defaultButton, dialogs::Button escapeButton)
{
    restoreNormalCursor();
    dialogs::MessageRequest request;
    request.caption = caption;
    request.text = cutMessage(text);
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.escapeButton = escapeButton;
    return dialogs::service().message(request);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

void ShowWarning(const QString &message)
{
    showBox(QStringLiteral("Figyelem"), message, dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok);
}

void ShowAlert(const QString &message)
{
    showBox(QStringLiteral("Figyelem"), message, dialogs::Icon::Warning, dialogs::Ok, dialogs::Ok, dialogs::Ok);
}

bool AskQuestion(const QString &question)
{
    return showBox(QStringLiteral("Question?"), question, dialogs::Icon::Question, dialogs::Yes | dialogs::No,
                   dialogs::No, dialogs::No)
        == dialogs::Yes;
}

std::optional<qint32> TryStrToInt(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // A "$" prefix or "0x"/"0X" switches to base 16. "0x" needs two characters, so a lone "0"
    // stays decimal.
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Nothing after the sign and prefix, as in "", "-" or "$", is rejected.
    if (i >= n)
        return std::nullopt;
    // A negative number may reach one past qint32 max: "-2147483648" builds 2147483648, which
    // equals the limit, and negates to qint32 min.
    const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1 : std::numeric_limits<qint32>::max();
    qint64 value = 0;
    for (; i < n; ++i) {
        const int d = base == 16 ? hexDigit(text.at(i)) : (isDigit(text.at(i)) ? text.at(i).unicode() - '0' : -1);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        // Checking after each digit keeps value within qint64 and rejects overflow early. Any
        // character that is not a digit of the base, trailing blanks included, also fails.
        if (value > limit)
            return std::nullopt;
    }
    return qint32(negative ? -value : value);
}

bool IsValidInteger(const QString &text)
{
    return TryStrToInt(text).has_value();
}

std::optional<double> TryStrToFloat(const QString &text, QChar decimalSeparator, bool allowTrailingBlanks)
{
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && isBlank(text.at(i)))
        ++i;
    // Trailing blanks are trimmed only when allowed; otherwise they remain and make the final i !=
    // n check fail.
    if (allowTrailingBlanks)
        while (n > i && isBlank(text.at(n - 1)))
            --n;
    QByteArray plain;   // the number in C syntax
    // Copies an optional sign, then a run of digits (returning their count), into plain.
    const auto takeSign = [&]() {
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            plain += char(text.at(i++).unicode());
    };
    const auto takeDigits = [&]() {
        int count = 0;
        for (; i < n && isDigit(text.at(i)); ++i, ++count)
            plain += char(text.at(i).unicode());
        return count;
    };
    takeSign();
    int digits = takeDigits();
    // The caller's separator is written as a point, so "12,5" with ',' becomes "12.5" before
    // conversion.
    if (i < n && text.at(i) == decimalSeparator) {
        plain += '.';
        ++i;
        digits += takeDigits();
    }
    // Digits before and after the separator count together, so ".5" and "5." get this far but a
    // lone separator is refused.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        plain += 'e';
        ++i;
        takeSign();
        // An exponent marker needs at least one digit after its optional sign, so "1e" and "1e+"
        // are rejected.
        if (takeDigits() == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);   // C locale
    // Overflow such as "1e999" gives either an infinity or a failed conversion, and both are
    // refused.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsValidFloat(const QString &text)
{
    const QString sep = applocale::locale().decimalPoint();
    // An empty decimal point from the locale falls back to '.', and only the first character of
    // the locale's separator is used.
    return TryStrToFloat(text, sep.isEmpty() ? QLatin1Char('.') : sep.at(0)).has_value();
}

QString FormatFixed2(double value)
{
    QString text = QString::number(value, 'f', 2);
    // Rounding can leave "-0.00", for example for -0.004, which is shown as "0.00".
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QString VariantToStr(const QVariant &value)
{
    // An invalid or null variant gives an empty string rather than the variant's own conversion.
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

namespace {

bool isIntegerKind(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatKind(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

[[noreturn]] void rangeError()
{
    throw ERangeError(QStringLiteral("Az érték kívül esik a megengedett tartományon."));
}

} // namespace

double VariantToFloat(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    const int t = value.typeId();
    // Booleans count as numbers (true gives 1.0); strings and other types give 0 even when they
    // hold digits.
    if (isIntegerKind(t) || isFloatKind(t) || t == QMetaType::Bool)
        return value.toDouble();
    return 0.0;
}

qint32 VariantToInt(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    const int t = value.typeId();
    if (t == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Unsigned types are read as unsigned, so values above the qint64 maximum are not wrapped into
    // negatives before the range check.
    if (t == QMetaType::ULongLong || t == QMetaType::ULong || t == QMetaType::UInt) {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint32>::max()))
            rangeError();
        return qint32(u);
    }
    if (isIntegerKind(t)) {
        const qlonglong v = value.toLongLong();
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            rangeError();
        return qint32(v);
    }
    if (isFloatKind(t)) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            rangeError();
        // The rounding mode is forced to nearest, ties to even, for this one call and then
        // restored: 2.5 gives 2 and 3.5 gives 4.
        const int oldMode = std::fegetround();
        std::fesetround(FE_TONEAREST);
        const double r = std::nearbyint(d);
        std::fesetround(oldMode);
        if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
            rangeError();
        return qint32(r);
    }
    // Strings and other types give 0, as a null value does.
    return 0;
}
