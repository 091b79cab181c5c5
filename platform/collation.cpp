#include "platform/collation.h"

#include <QCollator>
#include <QLocale>

#include <vector>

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

// The collator's sort keys compare as the collator does, and each text's key
// is made once: a long list sorts in a fraction of the time that comparing
// the texts pairwise takes.
void sort(QStringList &texts)
{
    if (texts.size() < 2)
        return;
    struct Entry {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        entries.push_back({hungarian().sortKey(texts.at(i)), i});
    std::stable_sort(entries.begin(), entries.end(), [&texts](const Entry &a, const Entry &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : texts.at(a.index).compare(texts.at(b.index)) < 0;
    });
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const Entry &e : entries)
        sorted.append(texts.at(e.index));
    texts = std::move(sorted);
}

} // namespace collation
