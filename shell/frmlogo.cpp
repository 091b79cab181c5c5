/*
 * Builds the frameless splash window: a sunken white panel holding the painted logo above a
 * release caption, at a fixed 558 by 126 pixels. The caption comes from ReadReleaseText with a
 * built-in fallback. A mouse release on the logo closes the window, which then deletes itself.
 */
#include "shell/frmlogo.h"

#include "core/sidefiles.h"
#include "shell/logo.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TfrmLogo::TfrmLogo(QWidget *owner, const QString &programDir)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLogo"));
    // Closing frees the window, so anything that keeps a pointer to it must be able to see it
    // vanish; the login dialog holds it in a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(558, 126);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);

    Image = new QLabel(panel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(korvelLogo());
    Image->setAlignment(Qt::AlignCenter);
    // The logo pixmap is transparent, so the label draws no background of its own and the panel's
    // white shows through.
    Image->setAttribute(Qt::WA_TranslucentBackground);
    // The filter lets this window see the label's mouse events without subclassing QLabel.
    Image->installEventFilter(this);

    LabelRelease = new QLabel(releaseCaption(programDir), panel);
    LabelRelease->setObjectName(QStringLiteral("LabelRelease"));
    LabelRelease->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);

    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(4, 2, 4, 4);
    inner->addWidget(Image, 1);
    inner->addWidget(LabelRelease);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
}

QString TfrmLogo::releaseCaption(const QString &programDir)
{
    // The fallback is used whenever ReadReleaseText yields no value.
    return ReadReleaseText(programDir).value_or(QStringLiteral("Korvel 1.0 for Linux"));
}

bool TfrmLogo::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release over the logo closes the window, and returning true consumes it; every other
    // event, on any watched object, goes to the base class.
    if (watched == Image && event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
