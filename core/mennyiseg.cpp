/*
 * Rounds movement figures to hundredths and checks them against the movement rules. Each check
 * returns the message for the first rule the figure breaks, or an empty string when it passes.
 * ElemMennyisegHiba also uses Kerekit to refuse component quantities that are not whole
 * hundredths.
 */
#include "core/mennyiseg.h"

#include <cmath>

namespace mennyiseg {

double Kerekit(double q)
{
    // Infinity and NaN come back as they are, so the checks report them with their own message.
    if (!std::isfinite(q))
        return q;
    // The same formatting the quantity fields use, so what the window shows
    // after leaving a field and what the movement carries never differ.
    return QString::asprintf("%.2f", q).toDouble();
}

QString MennyisegHiba(double q)
{
    if (!std::isfinite(q))
        return QStringLiteral("A mennyiség nem érvényes szám!");
    // Both 0 and -0 are refused here, because neither is above 0.
    if (!(q > 0))
        return QStringLiteral("Anyagmozgás esetén a Menyiség nem lehet 0 vagy annál kisebb!!!");
    if (q > kMaxMennyiseg)
        return QStringLiteral("A mennyiség legfeljebb 1 000 000 000 000 lehet!");
    return QString();
}

QString EgysegarHiba(double price)
{
    if (!std::isfinite(price))
        return QStringLiteral("Az egységár nem érvényes szám!");
    if (price < 0)
        return QStringLiteral("Az egységár nem lehet negatív!");
    if (price > kMaxEgysegar)
        return QStringLiteral("Az egységár legfeljebb 1 000 000 000 000 lehet!");
    return QString();
}

QString ElemMennyisegHiba(double q)
{
    if (!std::isfinite(q))
        return QStringLiteral("A Mennyiség nem érvényes szám!");
    if (!(q > 0))
        return QStringLiteral("A Mennyiség nem lehet 0 vagy annál kisebb!");
    if (q > kMaxMennyiseg)
        return QStringLiteral("A Mennyiség legfeljebb 1 000 000 000 000 lehet!");
    // 0.125 rounds to 0.13, which differs, so it is refused; 0.5 stays 0.5 and passes.
    if (Kerekit(q) != q)
        return QStringLiteral("A Mennyiség legfeljebb két tizedesjegyű lehet!");
    return QString();
}

QString SzazalekHiba(double percent)
{
    // 0 and 100 are both accepted; NaN is caught by the isfinite test.
    if (!std::isfinite(percent) || percent < 0 || percent > 100)
        return QStringLiteral("Az értékcsökkenés csak 0 és 100 % között lehet!");
    return QString();
}

} // namespace mennyiseg
