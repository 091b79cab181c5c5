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
        const QColor highlight = m_palette.color(QPalette::Active, QPalette::Highlight);
        if (focused) {
            const int width = m_view->frameWidth();
            m_view->setFrameStyle(QFrame::Box | QFrame::Plain);
            m_view->setLineWidth(width > 0 ? width : 1);
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::WindowText, highlight);
                palette.setColor(group, QPalette::Highlight, highlight);
                palette.setColor(group, QPalette::HighlightedText,
                                 m_palette.color(QPalette::Active, QPalette::HighlightedText));
            }
        } else {
            m_view->setFrameShape(m_shape);
            m_view->setFrameShadow(m_shadow);
            m_view->setLineWidth(m_lineWidth);
            // The chosen row stays in sight: the highlight half faded into the
            // grid's background, its text in whichever colour reads on it.
            const QColor base = m_palette.color(QPalette::Active, QPalette::Base);
            const QColor faded = QColor::fromRgbF((highlight.redF() + base.redF()) / 2,
                                                  (highlight.greenF() + base.greenF()) / 2,
                                                  (highlight.blueF() + base.blueF()) / 2);
            const QColor text = faded.lightnessF() < 0.5 ? m_palette.color(QPalette::Active, QPalette::HighlightedText)
                                                          : m_palette.color(QPalette::Active, QPalette::Text);
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::Highlight, faded);
                palette.setColor(group, QPalette::HighlightedText, text);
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
