#pragma once

// A borderless popup window that closes when the user clicks outside it,
// shown modally: ShowModal() returns once the popup has closed.

#include <QFrame>

class QEventLoop;

class TKavPopupForm : public QFrame {
    Q_OBJECT
public:
    explicit TKavPopupForm(QWidget *parent = nullptr);
    ~TKavPopupForm() override;

    void ShowModal();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QEventLoop *m_loop = nullptr;
};
