#pragma once

// A line-edit cell editor that reports to its window when it opens on a cell
// (the window may refuse it) and on every change of its text. Rows and
// columns are those of the table. The edit handler runs inside the editor's
// own text signal: a modal box opened there runs an event loop in which the
// editor is closed and deleted, so a handler that must tell the user
// something does it after the signal has returned.

#include <QStyledItemDelegate>

#include <functional>

class CellEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using OpenHandler = std::function<bool(int row, int col)>;
    using EditHandler = std::function<void(int row, int col, const QString &text)>;

    CellEditDelegate(QObject *parent, OpenHandler onOpen, EditHandler onEdit);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

private:
    OpenHandler m_onOpen;
    EditHandler m_onEdit;
};
