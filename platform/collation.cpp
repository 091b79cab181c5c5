#include "platform/collation.h"

#include <QCollator>
#include <QLocale>

namespace {

const QCollator &hungarian()
{
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Hungarian, QLocale::Hungary)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

} // namespace

namespace collation {

int compare(const QString &a, const QString &b)
{
    const int c = hungarian().compare(a, b);
    if (c != 0)
        return c;
    return a.compare(b);   // equal for the collator (case only): a fixed order all the same
}

void sort(QStringList &texts)
{
    std::stable_sort(texts.begin(), texts.end(), less);
}

} // namespace collation
