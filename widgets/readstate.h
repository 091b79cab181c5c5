#pragma once

// Whether what a window shows came from its last read. A read that fails
// leaves the window its last good data (read into new, swapped in on success:
// ReadListAgain); the window's note then says that the data is not current,
// and whatever writes from that data reads it again first (EnsureCurrent).

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

class ReadState {
public:
    // note: a label of the window, hidden while the data is current; may be null.
    explicit ReadState(QLabel *note = nullptr);

    // A hidden note label for a window's data, with the text below.
    static QLabel *NewNote(QWidget *parent);
    static QString NoteText();

    // Runs read. When it returns the data is current; when it throws the data
    // is marked as not current and the error goes on.
    void Run(const std::function<void()> &read);
    // Before a write that relies on the data: reads again (Run) when the last
    // read failed; a read that fails again throws, so nothing is written.
    void EnsureCurrent(const std::function<void()> &read);
    // Marks the data as not current without a read (a read that was left out).
    void MarkStale();
    bool Current() const { return m_current; }

private:
    void setCurrent(bool current);

    QPointer<QLabel> m_note;
    bool m_current = true;
};
