#pragma once

// TKavDatePicker: a one-line date field with a drop-down button. The date is
// typed in the locale's short date format or picked in a drop-down month
// calendar (TKavCalendar, set up from DropDownCalendar()). A typed text is
// checked when the field is left: a valid date becomes Date, anything else is
// reported through OnDateError and replaced by the last valid text.

#include "widgets/dropdowncalendar.h"
#include "widgets/kavtypes.h"

#include <QDate>
#include <QFrame>
#include <QPointer>

#include <optional>

class QLineEdit;
class QMouseEvent;
class QToolButton;
class TKavPopupForm;
class TMouseForwarder;

class TKavDatePicker : public QFrame {
    Q_OBJECT
public:
    explicit TKavDatePicker(QWidget *parent = nullptr);
    ~TKavDatePicker() override;

    QDate Date() const { return m_date; }
    // Same day, an invalid day or one outside the calendar's years: nothing,
    // the edit text stays.
    void SetDate(QDate date);
    void SetDate(const QDateTime &dateTime) { SetDate(dateTime.date()); }

    TKavFont Font() const;
    void SetFont(const TKavFont &font);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled); // the edit and the button; the picker itself stays enabled
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }
    Qt::CursorShape Cursor() const { return m_cursor; }
    void SetCursor(Qt::CursorShape shape);

    TDropDownCalendar &DropDownCalendar() { return m_dropDownCalendar; }
    const TDropDownCalendar &DropDownCalendar() const { return m_dropDownCalendar; }

    QString LastValidText() const { return m_lastValidText; }

    QLineEdit *DateEdit() const { return m_dateEdit; }
    QToolButton *DropDownButton() const { return m_dropDownButton; }

    QSize sizeHint() const override { return {100, 25}; }

signals:
    void OnDateChanged();
    void OnDateError(const QString &errorText);
    void OnClick();
    void OnDblClick();
    // Keys of the edit. A handler may change Key; 0 (or a null character)
    // swallows the key, another value reaches the edit instead.
    void OnKeyDown(int &Key, Qt::KeyboardModifiers shift);
    void OnKeyUp(int &Key, Qt::KeyboardModifiers shift);
    void OnKeyPress(QChar &Key);
    void OnEnter();
    void OnExit();
    // position in the picker's coordinates
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint position);
    void OnResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ArrangeEditAndButton();
    void DoDateChanged();
    void DateEditEnter();
    void DateEditExit();
    void DropDownClick();
    bool ForwardKey(QKeyEvent *event);
    void WriteEditText(QDate date);
    std::optional<QDate> ReadEditText() const;

    QDate m_date;
    QString m_lastValidText;
    QString m_writtenText; // the text the picker last wrote into the edit,
    QDate m_writtenDate;   // and its day
    TColor m_color;
    bool m_enabled = true;
    TAlignment m_alignment = TAlignment::taCenter;
    TBorderStyle m_borderStyle = TBorderStyle::bsSunken3d;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    bool m_constructed = false;
    bool m_resending = false;

    TDropDownCalendar m_dropDownCalendar;
    TMouseForwarder *m_mouse = nullptr;
    QLineEdit *m_dateEdit = nullptr;
    QToolButton *m_dropDownButton = nullptr;
    QPointer<TKavPopupForm> m_dropDown; // while dropped down
};
