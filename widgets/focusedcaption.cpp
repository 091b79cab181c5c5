#include "widgets/focusedcaption.h"

#include "widgets/textprobe.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

namespace {

const char *const kRoomKeeper = "focusedCaptionRoom";

// The width of the caption as the button's style draws it, focused (and
// therefore the default button) or not.
qreal drawnCaptionWidth(const QPushButton *button, bool focused)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.features = button->autoDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
    option.state = (option.state & ~QStyle::State_HasFocus) | QStyle::State_Raised;
    if (focused) {
        option.features |= QStyleOptionButton::DefaultButton;
        option.state |= QStyle::State_HasFocus;
    }
    // Room enough for any caption: the style centres it and cuts nothing.
    option.rect = QRect(0, 0, 16 * (button->fontMetrics().horizontalAdvance(option.text) + 100),
                        button->sizeHint().height());
    TextProbe probe(*button);
    QPainter painter(&probe);
    painter.setFont(button->font());
    painter.setPen(button->palette().color(QPalette::ButtonText));
    button->style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, button);
    painter.end();
    return probe.textBounds().width();
}

class RoomKeeper final : public QObject {
public:
    explicit RoomKeeper(QPushButton *button) : QObject(button), m_button(button)
    {
        setObjectName(QString::fromLatin1(kRoomKeeper));
        button->installEventFilter(this);
        if (button->testAttribute(Qt::WA_WState_Polished))
            fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button) {
            switch (event->type()) {
            case QEvent::Polish:
            case QEvent::StyleChange:
            case QEvent::FontChange:
                fit();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void fit()
    {
        const int extra = FocusedCaptionExtra(m_button);
        m_button->setMinimumWidth(extra > 0 ? m_button->sizeHint().width() + extra : 0);
    }

    QPushButton *m_button;
};

} // namespace

int FocusedCaptionExtra(const QPushButton *button)
{
    if (!button || button->text().isEmpty())
        return 0;
    const qreal extra = drawnCaptionWidth(button, true) - drawnCaptionWidth(button, false);
    return extra > 0 ? int(std::ceil(extra)) : 0;
}

void KeepRoomForFocusedCaption(QPushButton *button)
{
    if (!button || button->findChild<QObject *>(QString::fromLatin1(kRoomKeeper), Qt::FindDirectChildrenOnly))
        return;
    new RoomKeeper(button);   // owned by the button
}
