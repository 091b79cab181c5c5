#pragma once

// A borderless popup window (the date picker's drop-down, the calendar's
// month list), shown modally: ShowModal() returns once the popup has closed.
//
// It is a frameless tool window of its owner rather than a Qt::Popup: Qt
// closes every Qt::Popup as soon as any other window (a message box) is
// shown, and an error must be shown with the popup still open. It behaves like
// a popup all the same: a click outside it or Escape closes it, the keys
// typed while it is open never reach the window below (Escape in particular
// never triggers that window's Escape shortcut), and it is destroyed with its
// owner. While a message box opened above it is showing, it stays as it is.
// Nested popups (the month list of a dropped-down calendar) react in order:
// only the innermost one closes.

#include <QFrame>
#include <QPointer>

class QEventLoop;

class TKavPopupForm : public QFrame {
    Q_OBJECT
public:
    // `owner` owns the popup: destroying the owner destroys the popup and ends
    // its ShowModal().
    explicit TKavPopupForm(QWidget *owner);
    ~TKavPopupForm() override;

    // Moves the popup to `wanted` (its top left corner, in screen
    // coordinates), kept inside the available area of the screen: a popup
    // without room below is placed so that its bottom edge lies at
    // `aboveBottom`, and it is shifted sideways into the screen.
    void MoveOnScreen(QPoint wanted, int aboveBottom);

    void ShowModal();

    // The innermost open popup, or null.
    static TKavPopupForm *Topmost();

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsTopmost() const;
    bool Contains(QObject *object) const;

    QEventLoop *m_loop = nullptr;
    QPointer<QWidget> m_modalAtShow; // the modal window active when the popup opened
};
