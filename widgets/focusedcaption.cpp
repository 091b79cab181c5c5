#include "widgets/focusedcaption.h"

#include "widgets/textprobe.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const char *const kRoomKeeper = "focusedCaptionRoom";

// The button's options as it draws itself, focused (and therefore the
// default button) or not.
QStyleOptionButton optionOf(const QPushButton *button, bool focused)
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
    return option;
}

// The width of the caption as the button's style draws it.
qreal drawnCaptionWidth(const QPushButton *button, bool focused)
{
    QStyleOptionButton option = optionOf(button, focused);
    // Room enough for any caption: the style centres it and cuts nothing.
    option.rect = QRect(0, 0, 16 * (button->fontMetrics().horizontalAdvance(option.text) + 100),
                        4 * button->fontMetrics().height());
    TextProbe probe(*button);
    QPainter painter(&probe);
    painter.setFont(button->font());
    painter.setPen(button->palette().color(QPalette::ButtonText));
    button->style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, button);
    painter.end();
    return probe.textBounds().width();
}

// The width the button asks for with its caption as wide as the focused
// state draws it (as QPushButton measures itself, the caption's width aside);
// 0 where the focused caption is no wider.
int focusedWidth(const QPushButton *button)
{
    const qreal focused = drawnCaptionWidth(button, true);
    if (button->text().isEmpty() || focused <= drawnCaptionWidth(button, false))
        return 0;
    QStyleOptionButton option = optionOf(button, false);
    QSize contents(int(std::ceil(focused)), button->fontMetrics().size(Qt::TextShowMnemonic, option.text).height());
    if (!option.icon.isNull()) {
        contents.rwidth() += option.iconSize.width() + 4;
        contents.setHeight(std::max(contents.height(), option.iconSize.height()));
    }
    option.rect.setSize(contents);
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, button).width();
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
        // A button being destroyed is a QPushButton no more: qobject_cast says so.
        if (watched == m_button && qobject_cast<QPushButton *>(watched)) {
            switch (event->type()) {
            case QEvent::Polish:
                fit();
                break;
            case QEvent::StyleChange:
            case QEvent::FontChange:
                fit();
                fitAgainLater();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    // Measured from the font and the look as they are now: the button's own
    // size hint may still be the one of the font before the change.
    void fit() { m_button->setMinimumWidth(focusedWidth(m_button)); }

    // A change of look reaches the widgets one by one (a theme's rules for the
    // focused caption among the last): measured again once all have it.
    void fitAgainLater()
    {
        if (m_fitPending)
            return;
        m_fitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_button->style()->polish(m_button);   // rules met before the change are dropped
            fit();
            m_fitPending = false;
        });
    }

    QPushButton *m_button;
    bool m_fitPending = false;
};

} // namespace

void KeepRoomForFocusedCaption(QPushButton *button)
{
    if (!button || button->findChild<QObject *>(QString::fromLatin1(kRoomKeeper), Qt::FindDirectChildrenOnly))
        return;
    new RoomKeeper(button);   // owned by the button
}
