/*
 * Creates a frameless QLineEdit cell editor, which the open handler may refuse by returning false;
 * the edit handler receives each edit the user makes.
 */
#include "masterdata/celleditdelegate.h"

#include <QLineEdit>

CellEditDelegate::CellEditDelegate(QObject *parent, OpenHandler onOpen, EditHandler onEdit)
    : QStyledItemDelegate(parent), m_onOpen(std::move(onOpen)), m_onEdit(std::move(onEdit))
{
}

QWidget *CellEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int row = index.row();
    const int col = index.column();
    if (m_onOpen && !m_onOpen(row, col))
        return nullptr;
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (m_onEdit)
        connect(editor, &QLineEdit::textEdited, editor,
                [handler = m_onEdit, row, col](const QString &text) { handler(row, col, text); });
    return editor;
}
