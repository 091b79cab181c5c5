#include "widgets/focusmark.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QTimer>

namespace {

class FocusMark final : public QObject {
public:
    explicit FocusMark(QAbstractItemView *view)
        : QObject(view), m_view(view), m_shape(view->frameShape()), m_shadow(view->frameShadow()),
          m_lineWidth(view->lineWidth()),
          m_own(view->testAttribute(Qt::WA_SetPalette) ? view->palette() : QPalette())
    {
        if (!view->testAttribute(Qt::WA_SetPalette))
            m_own.setResolveMask(0);
        view->installEventFilter(this);
        show(view->hasFocus());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A view being destroyed still loses the focus in QWidget's destructor,
        // when it is a view no more: qobject_cast asks the object's own
        // meta-object, which is QWidget's by then. Its look is left alone.
        if (watched != m_view || !qobject_cast<QAbstractItemView *>(watched))
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                show(event->type() == QEvent::FocusIn);
            break;
        case QEvent::StyleChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ParentChange:
            followLook();
            break;
        case QEvent::PaletteChange:
            if (!m_showing)   // not the mark's own colours: the surroundings changed
                followLook();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A change of look reaches the widgets one by one: the colours are taken
    // again once all of them have it.
    void followLook()
    {
        if (m_followPending)
            return;
        m_followPending = true;
        QTimer::singleShot(0, this, [this] {
            m_followPending = false;
            show(m_view->hasFocus());
        });
    }

    // The view's colours without the mark: its own settings over those of the
    // nearest widget around it that sets any, over the application's.
    QPalette natural() const
    {
        QPalette around = QApplication::palette(m_view);
        for (const QWidget *w = m_view->parentWidget(); w && !m_view->isWindow(); w = w->parentWidget())
            if (w->testAttribute(Qt::WA_SetPalette)) {
                around = w->palette().resolve(around);
                break;
            }
        return m_own.resolve(around);
    }

    void show(bool focused)
    {
        const QPalette base = natural();
        QPalette palette = base;
        const QColor highlight = base.color(QPalette::Active, QPalette::Highlight);
        if (focused) {
            const int width = m_view->frameWidth();
            m_view->setFrameStyle(QFrame::Box | QFrame::Plain);
            m_view->setLineWidth(width > 0 ? width : 1);
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::WindowText, highlight);
                palette.setColor(group, QPalette::Highlight, highlight);
                palette.setColor(group, QPalette::HighlightedText,
                                 base.color(QPalette::Active, QPalette::HighlightedText));
            }
        } else {
            m_view->setFrameShape(m_shape);
            m_view->setFrameShadow(m_shadow);
            m_view->setLineWidth(m_lineWidth);
            // The chosen row stays in sight: the highlight half faded into the
            // grid's background, its text in whichever colour reads on it.
            const QColor background = base.color(QPalette::Active, QPalette::Base);
            const QColor faded = QColor::fromRgbF((highlight.redF() + background.redF()) / 2,
                                                  (highlight.greenF() + background.greenF()) / 2,
                                                  (highlight.blueF() + background.blueF()) / 2);
            const QColor text = faded.lightnessF() < 0.5 ? base.color(QPalette::Active, QPalette::HighlightedText)
                                                          : base.color(QPalette::Active, QPalette::Text);
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::Highlight, faded);
                palette.setColor(group, QPalette::HighlightedText, text);
            }
        }
        m_showing = true;
        m_view->setPalette(palette);
        m_showing = false;
    }

    QAbstractItemView *m_view;
    QFrame::Shape m_shape;
    QFrame::Shadow m_shadow;
    int m_lineWidth;
    QPalette m_own;   // what the view's own palette set, before the mark
    bool m_showing = false;
    bool m_followPending = false;
};

} // namespace

void MarkFocus(QAbstractItemView *view)
{
    if (view)
        new FocusMark(view);   // owned by the view
}
