/*
 * Keeps a date in a one-line edit beside a drop-down button, with the edit text as the user's
 * input and m_date as the accepted value. Focus and key events of the edit pass through
 * eventFilter. Entering remembers the text. Leaving parses it through ReadEditText, then either
 * accepts it via SetDate or restores the last valid text. Keys go through the OnKey signals, whose
 * handlers may change or swallow them. The button opens a modal popup calendar whose day changes
 * are written straight into the edit and read back as a date once it closes, while mouse activity
 * reaches the picker's own signals through a TMouseForwarder and each slot runs inside runGuarded.
 */
#include "widgets/kavdatepicker.h"

#include "platform/clock.h"
#include "widgets/kavcalendar.h"
#include "widgets/kavdatetext.h"
#include "platform/errordisplay.h"
#include "widgets/kavmouseforwarder.h"
#include "widgets/kavpictures.h"
#include "widgets/kavpopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace {
// Pixels reserved at the right for the drop-down button; the edit takes the rest of the width.
constexpr int ButtonWidth = 16;

// Focus changes caused by popups and by switching windows are no entering or
// leaving of the field.
bool isFieldFocusChange(QEvent *event)
{
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}
} // namespace

TKavDatePicker::TKavDatePicker(QWidget *parent) : QFrame(parent)
{
    m_date = appclock::today();
    SetTabStop(true);
    resize(100, 25);
    applyBorderStyle(*this, m_borderStyle);
    setMouseTracking(true);
    m_mouse = new TMouseForwarder(this);

    m_dateEdit = new QLineEdit(this);
    m_dateEdit->setObjectName(QStringLiteral("DateEdit"));
    m_dateEdit->setFrame(false);
    m_dateEdit->setAlignment(toQtAlignment(m_alignment));
    m_dateEdit->setCursor(Qt::IBeamCursor);
    WriteEditText(m_date);
    m_lastValidText = m_dateEdit->text();
    // Color() reports the edit's own base colour until SetColor replaces it.
    m_color = fromQColor(m_dateEdit->palette().color(QPalette::Base));
    applyEditColors(*m_dateEdit);
    m_dateEdit->installEventFilter(this);
    m_mouse->watch(m_dateEdit);
    setFocusProxy(m_dateEdit);
    // one line high however much room the window's layout offers
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_dropDownButton = new QToolButton(this);
    m_dropDownButton->setObjectName(QStringLiteral("DropDownButton"));
    m_dropDownButton->setFocusPolicy(Qt::NoFocus);
    m_dropDownButton->setIcon(arrowGlyph(palette()));
    m_dropDownButton->setIconSize(QSize(8, 5));
    // The button's clicks are not forwarded: its clicked signal below opens the drop-down, and
    // DropDownClick emits OnClick itself.
    m_mouse->watch(m_dropDownButton, false);

    // Each slot runs in runGuarded, so an exception from a handler is shown as an error instead of
    // leaving through the event loop.
    connect(m_dropDownButton, &QToolButton::clicked, this, [this] { runGuarded([this] { DropDownClick(); }); });
    connect(m_mouse, &TMouseForwarder::clicked, this, [this] { runGuarded([this] { emit OnClick(); }); });
    connect(m_mouse, &TMouseForwarder::doubleClicked, this, [this] { runGuarded([this] { emit OnDblClick(); }); });
    connect(m_mouse, &TMouseForwarder::mouseMoved, this, [this](QWidget *source, QMouseEvent *event) {
        runGuarded([&] {
            // The forwarder reports positions in the source widget's coordinates; they are mapped
            // into the picker's.
            emit OnMouseMove(event->buttons(), event->modifiers(), source->mapTo(this, event->position().toPoint()));
        });
    });

    ArrangeEditAndButton();
    // From here on resizeEvent may lay out the children; before this the edit and button may not
    // exist yet.
    m_constructed = true;
}

TKavDatePicker::~TKavDatePicker() = default; // an open drop-down is destroyed with the picker

// --- properties ---------------------------------------------------------

void TKavDatePicker::SetDate(QDate date)
{
    // An invalid or out-of-range day is ignored, and so is the current day, so OnDateChanged fires
    // only on a real change.
    if (!isCalendarDate(date) || date == m_date)
        return;
    m_date = date;
    WriteEditText(date);
    // Set before the signal, so a handler already finds the new text as LastValidText.
    m_lastValidText = m_dateEdit->text();
    DoDateChanged();
}

// The picker remembers the day behind the text it writes, so that its own
// text is never read back (a two-digit year would move to another century).
void TKavDatePicker::WriteEditText(QDate date)
{
    m_writtenDate = date;
    m_writtenText = shortDateText(date);
    m_dateEdit->setText(m_writtenText);
}

std::optional<QDate> TKavDatePicker::ReadEditText() const
{
    const QString text = m_dateEdit->text();
    if (text == m_writtenText)
        return m_writtenDate;
    return readShortDate(text);
}

TKavFont TKavDatePicker::Font() const
{
    return {m_dateEdit->font(), fromQColor(m_dateEdit->palette().color(QPalette::Text))};
}

void TKavDatePicker::SetFont(const TKavFont &font)
{
    m_dateEdit->setFont(font.Font);
    QPalette p = m_dateEdit->palette();
    p.setColor(QPalette::Text, toQColor(font.Color, palette()));
    m_dateEdit->setPalette(p);
    applyEditColors(*m_dateEdit);
}

void TKavDatePicker::SetColor(TColor color)
{
    m_color = color;
    QPalette p = m_dateEdit->palette();
    p.setColor(QPalette::Base, toQColor(color, palette()));
    m_dateEdit->setPalette(p);
    applyEditColors(*m_dateEdit);
}

void TKavDatePicker::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    m_dateEdit->setEnabled(enabled);
    m_dropDownButton->setEnabled(enabled);
}

void TKavDatePicker::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    m_dateEdit->setAlignment(toQtAlignment(alignment));
}

void TKavDatePicker::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    applyBorderStyle(*this, style);
    ArrangeEditAndButton();
}

void TKavDatePicker::SetCursor(Qt::CursorShape shape)
{
    m_cursor = shape;
    setCursor(shape);
    m_dropDownButton->setCursor(shape);
}

// --- layout -------------------------------------------------------------

void TKavDatePicker::ArrangeEditAndButton()
{
    const int line = lineWidth();
    const int midLine = midLineWidth();
    // With lineWidth 1 and midLineWidth 0: offset 2 and inner 4, so a 100 by 25 picker puts the
    // edit at (2, 2) sized 80 by 21 and the button at x 82, sized 16 by 21.
    const int offset = 2 * line + midLine;
    const int inner = 4 * line + midLine;
    m_dateEdit->setGeometry(offset, offset, width() - inner - ButtonWidth, height() - inner);
    m_dropDownButton->setGeometry(m_dateEdit->x() + m_dateEdit->width(), offset, ButtonWidth, height() - inner);
}

void TKavDatePicker::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    runGuarded([this] { emit OnResize(); });
    if (m_constructed)
        ArrangeEditAndButton();
}

void TKavDatePicker::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    runGuarded([&] { emit OnMouseMove(event->buttons(), event->modifiers(), event->position().toPoint()); });
}

// --- user actions -------------------------------------------------------

void TKavDatePicker::DoDateChanged()
{
    emit OnDateChanged();
}

void TKavDatePicker::DateEditEnter()
{
    // Whatever text the field holds on entering is the one restored if the text is rejected on
    // leaving.
    m_lastValidText = m_dateEdit->text();
}

void TKavDatePicker::DateEditExit()
{
    const QString text = m_dateEdit->text();
    // Reading and accepting share one try, so a throwing OnDateChanged handler reached through
    // SetDate ends on the rejection path.
    try {
        const auto date = ReadEditText();
        if (date) {
            // A valid date equal to Date leaves the typed text as it is, since SetDate returns
            // early.
            SetDate(*date);
            return;
        }
    } catch (...) {
        // a failing OnDateChanged handler: the text is rejected like an invalid one
    }
    runGuarded([&] { emit OnDateError(text); });
    m_dateEdit->setText(m_lastValidText);
}

void TKavDatePicker::DropDownClick()
{
    emit OnClick();
    // The modal loop inside ShowModal can run any event, including one that destroys the picker;
    // the QPointer tells afterwards.
    QPointer<TKavDatePicker> self(this);
    QPointer<TKavPopupForm> form = new TKavPopupForm(this);
    // Kept so that hideEvent can close a drop-down that is still open.
    m_dropDown = form;

    auto *calendar = new TKavCalendar(form);
    calendar->SetDate(m_date);
    calendar->setObjectName(QStringLiteral("Calendar"));
    calendar->move(0, 0);
    m_dropDownCalendar.ApplyTo(*calendar);
    calendar->AdjustCalendarSize();
    calendar->resize(calendar->minimumSize());
    form->resize(calendar->size());
    form->MoveOnScreen(mapToGlobal(QPoint(0, height())) - QPoint(2, 2), mapToGlobal(QPoint(0, 0)).y());

    // Each day picked is written into the edit at once, through WriteEditText, so it is read back
    // as that exact day.
    connect(calendar, &TKavCalendar::OnDateChanged, this, [this, calendar] { WriteEditText(calendar->Date()); });
    // A double click on the calendar closes the popup and so ends ShowModal.
    connect(calendar, &TKavCalendar::OnDblClick, form, &QWidget::close);

    form->ShowModal();
    if (!self)
        return; // the picker went, and the drop-down with it
    delete form;

    // The result comes from the edit text: the calendar's last day, or the text from before
    // opening if no day was picked.
    const auto date = ReadEditText();
    if (!date) {
        showError(QStringLiteral("'%1' is not a valid date").arg(m_dateEdit->text()));
        return;
    }
    SetDate(*date);
}

void TKavDatePicker::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Closing the popup lets ShowModal return, so DropDownClick carries on past its modal call.
    if (m_dropDown)
        m_dropDown->close();
}

bool TKavDatePicker::ForwardKey(QKeyEvent *event)
{
    int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers();
    if (event->type() == QEvent::KeyRelease) {
        emit OnKeyUp(key, shift);
        return key == 0;
    }
    emit OnKeyDown(key, shift);
    // A handler set the key to 0: the press is swallowed before OnKeyPress.
    if (key == 0)
        return true;
    QString text = event->text();
    if (!text.isEmpty()) {
        QChar ch = text.at(0);
        emit OnKeyPress(ch);
        // OnKeyPress swallows the key by making the character null.
        if (ch.isNull())
            return true;
        // Only the first character goes on; a text of several characters therefore differs from
        // the event's and is resent below.
        text = QString(ch);
    }
    // Nothing was changed: the edit receives the original event unaltered.
    if (key == event->key() && text == event->text())
        return false;
    // The handler changed the key: the edit gets the changed one.
    QKeyEvent changed(QEvent::KeyPress, key, shift, text, event->isAutoRepeat(), event->count());
    // The flag makes eventFilter pass the resent event straight through, so the handlers do not
    // see it a second time.
    m_resending = true;
    QApplication::sendEvent(m_dateEdit, &changed);
    m_resending = false;
    return true;
}

bool TKavDatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_dateEdit || m_resending)
        return QFrame::eventFilter(watched, event);
    bool swallow = false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // A focus change from opening the drop-down or switching windows neither validates the
        // text nor fires OnEnter or OnExit.
        if (isFieldFocusChange(event))
            runGuarded([this] {
                DateEditEnter();
                emit OnEnter();
            });
        break;
    case QEvent::FocusOut:
        if (isFieldFocusChange(event))
            runGuarded([this] {
                DateEditExit();
                emit OnExit();
            });
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // swallow stays false if ForwardKey throws, so the key still reaches the edit.
        runGuarded([&] { swallow = ForwardKey(static_cast<QKeyEvent *>(event)); });
        break;
    default:
        break;
    }
    return swallow || QFrame::eventFilter(watched, event);
}
