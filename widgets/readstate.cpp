/*
 * Tracks whether the last read succeeded and mirrors that in an optional note label, which is
 * shown only while the data is not current.
 */
#include "widgets/readstate.h"

#include <QLabel>

ReadState::ReadState(QLabel *note) : m_note(note)
{
    if (m_note)
        m_note->setVisible(false);
}

QString ReadState::NoteText()
{
    return QStringLiteral("Az adatok nem frissek: a legutóbbi beolvasás nem sikerült.");
}

QLabel *ReadState::NewNote(QWidget *parent)
{
    auto *note = new QLabel(NoteText(), parent);
    note->setObjectName(QStringLiteral("lbl_NemFriss"));
    note->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    note->setWordWrap(true);
    note->setVisible(false);
    return note;
}

void ReadState::Run(const std::function<void()> &read)
{
    try {
        read();
    } catch (...) {
        setCurrent(false);
        throw;
    }
    setCurrent(true);
}

void ReadState::EnsureCurrent(const std::function<void()> &read)
{
    if (!m_current)
        Run(read);
}

void ReadState::MarkStale()
{
    setCurrent(false);
}

void ReadState::setCurrent(bool current)
{
    m_current = current;
    // m_note is a QPointer, so a label already deleted elsewhere is simply skipped.
    if (m_note)
        m_note->setVisible(!current);
}
