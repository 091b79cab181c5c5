#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>

// Hungarian sort order, as a Hungarian desktop sorts names: A, Á, B, C, CS, ...,
// O, Ó, Ö, Ő, ..., Z, ZS. Every sorted list the user sees goes through here; the
// database's own ORDER BY compares bytes and puts accented capitals after Z.
namespace collation {

// <0, 0 or >0 as a sorts before, with or after b.
int compare(const QString &a, const QString &b);

inline bool less(const QString &a, const QString &b) { return compare(a, b) < 0; }

void sort(QStringList &texts);

// Stable sort of [first, last) by the text key(element) gives.
template <class It, class Key>
void sortBy(It first, It last, Key key)
{
    std::stable_sort(first, last, [&key](const auto &a, const auto &b) { return less(key(a), key(b)); });
}

} // namespace collation
