#pragma once

// The Enter key chain of input fields: Enter in a field is swallowed and the
// focus moves to the next field. A next field that cannot take the focus
// (hidden or disabled) is passed over to the first one after it that can.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

// Called with the pressed character: a carriage return (13) becomes 0 and
// the focus moves to next; any other character passes unchanged.
void EnterToNextControl(int &key, QWidget *next);

// Qt form of the same for a key-press event: returns true when the event was
// Enter or Return and has been swallowed.
bool EnterToNextControl(QKeyEvent *event, QWidget *next);

// Chains field to next: an event filter on field applies EnterToNextControl.
// The filter belongs to field; a next control that is gone is skipped.
class EnterKeyChain : public QObject {
    Q_OBJECT
public:
    static void link(QWidget *field, QWidget *next);
    // The next control is chosen when Enter is pressed (a radio button that is
    // checked, a field that is enabled); nullptr keeps the focus where it is.
    static void link(QWidget *field, std::function<QWidget *()> chooseNext);
    // The control Enter would go to from the chained field (before passing
    // over one that cannot take the focus).
    QWidget *next() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EnterKeyChain(QWidget *field, std::function<QWidget *()> chooseNext);
    std::function<QWidget *()> m_next;
};
