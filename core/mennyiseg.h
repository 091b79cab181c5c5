#pragma once

// The rule every figure of a stock movement keeps, shared by the movement
// engine and the stock windows' field checks.
//
// Stock is kept in hundredths: a quantity is taken at hundredths before it is
// used, rounded the way the quantity fields show it with two decimals. A
// quantity must be finite, above 0 and at most kMaxMennyiseg; a unit price
// finite, not negative and at most kMaxEgysegar. The stock columns are double
// precision, which hold every hundredth exactly far beyond these limits
// (2^53 hundredths), and a quantity times a price stays finite.

#include <QString>

namespace mennyiseg {

constexpr double kMaxMennyiseg = 1e12;
constexpr double kMaxEgysegar = 1e12;

// q rounded to hundredths exactly as its two-decimal text reads ("%.2f":
// 0.004 gives 0, 0.005 gives 0.01, 0.125 gives 0.13). A value that is not
// finite comes back unchanged.
double Kerekit(double q);

// The messages below are empty when the figure is acceptable.

// A movement's quantity, already rounded: finite, above 0, at most the limit.
QString MennyisegHiba(double q);
// A unit price (also a return's new unit value): finite, not negative, at most the limit.
QString EgysegarHiba(double price);
// A return's value decrease in percent: finite, 0 to 100.
QString SzazalekHiba(double percent);
// A collector component's quantity in one unit of the collector (the field
// "Mennyiség" of the item window's components): finite, above 0, at most
// kMaxMennyiseg and in whole hundredths, as every movement carries it. With
// 0.125 per unit, forty moves of one would carry 40 x 0.13 and one move of
// forty 5.00: the book would drift from the shelf.
QString ElemMennyisegHiba(double q);

} // namespace mennyiseg
