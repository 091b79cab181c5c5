#include "masterdata/torzsnevlista.h"

#include "platform/collation.h"
#include "platform/database.h"

#include <QComboBox>
#include <QListView>
#include <QStringListModel>

TTorzsNevLista::TTorzsNevLista(QObject *parent) : QObject(parent), m_model(new QStringListModel(this)) {}

void TTorzsNevLista::attach(QComboBox *combo)
{
    combo->setModel(m_model);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *list = qobject_cast<QListView *>(combo->view()))
        list->setUniformItemSizes(true);
    m_combos.emplace_back(combo);
}

bool TTorzsNevLista::reload(db::Statement &names)
{
    struct Closer {
        db::Statement &q;
        ~Closer() { q.close(); }
    };
    names.close();
    const Closer closer{names};
    // While the rows match the last reading nothing is copied.
    qsizetype same = 0;
    bool differs = false;
    QStringList read;
    for (names.open(); !names.eof(); names.next()) {
        const db::Field &field = names.field(0);
        if (field.isNull())
            continue;
        QString name = field.asString();
        if (!differs) {
            if (same < m_read.size() && m_read.at(same) == name) {
                ++same;
                continue;
            }
            differs = true;
            read = m_read.mid(0, same);
        }
        read.append(std::move(name));
    }
    if (!differs && same == m_read.size())
        return false;
    if (!differs)
        read = m_read.mid(0, same);   // rows have gone from the end
    QStringList sorted = read;
    collation::sort(sorted);
    m_read = std::move(read);

    // A new list makes a combo select its first entry: the typed texts stay.
    std::vector<std::pair<QComboBox *, QString>> texts;
    for (const QPointer<QComboBox> &combo : m_combos)
        if (combo)
            texts.emplace_back(combo.data(), combo->currentText());
    m_model->setStringList(sorted);
    for (const auto &[combo, text] : texts)
        combo->setEditText(text);
    return true;
}

QStringList TTorzsNevLista::names() const
{
    return m_model->stringList();
}

QAbstractItemModel *TTorzsNevLista::model() const
{
    return m_model;
}
