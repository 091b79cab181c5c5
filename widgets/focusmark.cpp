#include "widgets/focusmark.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>

namespace {

class FocusMark final : public QObject {
public:
    explicit FocusMark(QAbstractItemView *view)
        : QObject(view), m_view(view), m_shape(view->frameShape()), m_shadow(view->frameShadow()),
          m_lineWidth(view->lineWidth()), m_palette(view->palette())
    {
        view->installEventFilter(this);
        show(view->hasFocus());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            show(event->type() == QEvent::FocusIn);
        return false;
    }

private:
    void show(bool focused)
    {
        QPalette palette = m_palette;
        if (focused) {
            const int width = m_view->frameWidth();
            m_view->setFrameStyle(QFrame::Box | QFrame::Plain);
            m_view->setLineWidth(width > 0 ? width : 1);
            for (const auto group : {QPalette::Active, QPalette::Inactive})
                palette.setColor(group, QPalette::WindowText, m_palette.color(QPalette::Active, QPalette::Highlight));
        } else {
            m_view->setFrameShape(m_shape);
            m_view->setFrameShadow(m_shadow);
            m_view->setLineWidth(m_lineWidth);
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::Highlight, m_palette.color(group, QPalette::Button));
                palette.setColor(group, QPalette::HighlightedText, m_palette.color(group, QPalette::ButtonText));
            }
        }
        m_view->setPalette(palette);
    }

    QAbstractItemView *m_view;
    QFrame::Shape m_shape;
    QFrame::Shadow m_shadow;
    int m_lineWidth;
    QPalette m_palette;
};

} // namespace

void MarkFocus(QAbstractItemView *view)
{
    if (view)
        new FocusMark(view);   // owned by the view
}
