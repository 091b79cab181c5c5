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

bool TTorzsNevLista::reload(db::Statement &names, db::Statement &changes)
{
    // Read before the names: a change committed in between is read with
    // them and only makes the next check read once more.
    State now;
    {
        changes.close();
        const db::StatementCloser closer(changes);
        changes.open();
        if (!changes.eof())
            now = State{changes.field(0).value(), changes.field(1).value(), changes.field(2).value(),
                        changes.field(3).value(), changes.field(4).value()};
    }
    // Unchanged when it is the same database on the same attachment, no row
    // was written or deleted since the last reading and every transaction
    // that could still write under an older number had ended by then.
    if (m_state && now.count.isValid() && now.created.isValid() && now.created == m_state->created
        && now.attachment.isValid() && now.attachment == m_state->attachment
        && now.count == m_state->count && now.newest == m_state->newest
        && m_state->oldestRunning.isValid()
        && (!m_state->newest.isValid() || m_state->oldestRunning.toDouble() > m_state->newest.toDouble()))
        return false;

    names.close();
    const db::StatementCloser closer(names);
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
    if (!differs && same == m_read.size()) {
        m_state = now;
        return false;
    }
    if (!differs)
        read = m_read.mid(0, same);   // rows have gone from the end
    QStringList sorted = read;
    collation::sort(sorted);
    m_read = std::move(read);
    m_state = now;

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
