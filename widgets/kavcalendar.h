/*
 * Declares TKavCalendar, a QFrame whose settings (date, colours, fonts, alignment, cursor, border)
 * are plain fields with getter and setter pairs; each setter in the implementation pushes its
 * value onto the child widgets. The constructor creates the children and exposes them read-only
 * through accessors. AdjustCalendarSize computes the layout measures and caches them in fields.
 * Signals report date changes, clicks, mouse moves and resizes.
 */
#pragma once

// TKavCalendar: a month calendar. A coloured header with the month button
// (opens a popup of the twelve months) and the year edit, a grid of the day
// names and six weeks of days, and a line with today's date at the bottom.
// Clicking a day picks it, clicking the today line goes back to today. Every
// change of the date is reported through OnDateChanged.

#include "widgets/kavdaycells.h"
#include "widgets/kavtypes.h"

#include <QDate>
#include <QFrame>
#include <QPixmap>

class QLabel;
class QLineEdit;
class QMouseEvent;
class QPainter;
class QToolButton;
class TKavDayGrid;
class TKavPopupForm;
class TMouseForwarder;

class TKavCalendar : public QFrame {
    Q_OBJECT
public:
    explicit TKavCalendar(QWidget *parent = nullptr);
    ~TKavCalendar() override;

    QDate Date() const { return m_date; }
    void SetDate(QDate date); // same day: nothing
    // Only the date part counts; the time of day is dropped.
    void SetDate(const QDateTime &dateTime) { SetDate(dateTime.date()); }

    TDoW FirstDayOfWeek() const { return m_firstDayOfWeek; }
    void SetFirstDayOfWeek(TDoW day);
    TDoWSet SpecialDays() const { return m_specialDays; }
    void SetSpecialDays(TDoWSet days);
    TColor SpecialDaysColor() const { return m_specialDaysColor; }
    void SetSpecialDaysColor(TColor color);
    bool GraphicToday() const { return m_graphicToday; }
    void SetGraphicToday(bool on);
    TColor CalendarColor() const { return m_calendarColor; }
    void SetCalendarColor(TColor color);
    TColor HeaderColor() const { return m_headerColor; }
    void SetHeaderColor(TColor color);

    const TKavFont &DayNamesFont() const { return m_dayNamesFont; }
    void SetDayNamesFont(const TKavFont &font);
    const TKavFont &TodayFont() const { return m_todayFont; }
    void SetTodayFont(const TKavFont &font);
    const TKavFont &MonthDayFont() const { return m_monthDayFont; }
    void SetMonthDayFont(const TKavFont &font);
    const TKavFont &OtherDayFont() const { return m_otherDayFont; }
    void SetOtherDayFont(const TKavFont &font);
    const TKavFont &MonthFont() const { return m_monthFont; }
    void SetMonthFont(const TKavFont &font);
    const TKavFont &YearFont() const { return m_yearFont; }
    void SetYearFont(const TKavFont &font);
    const TKavFont &TodayLabelFont() const { return m_todayLabelFont; }
    void SetTodayLabelFont(const TKavFont &font);

    TColor TodayLabelColor() const { return m_todayLabelColor; }
    void SetTodayLabelColor(TColor color);
    QString TodayLabelCaption() const { return m_todayLabelCaption; }
    void SetTodayLabelCaption(const QString &caption);
    TAlignment TodayLabelAlignment() const { return m_todayLabelAlignment; }
    void SetTodayLabelAlignment(TAlignment alignment);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    Qt::CursorShape Cursor() const { return m_cursor; }
    void SetCursor(Qt::CursorShape shape);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    // TabStop has no field of its own; it is read from the focus policy, and on means
    // Qt::TabFocus.
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

    // The cells of the month shown, rebuilt on each change of the date or of the first day of the
    // week.
    const TDayCells &Cells() const { return m_cells; }
    QString MonthCaption(QDate date) const;

    // Lays the header and the day grid out and grows the calendar to its
    // minimum size, which also becomes its minimum-size constraint.
    void AdjustCalendarSize();
    // Schedules a repaint of the calendar and every child, and reruns AdjustCalendarSize.
    void Repaint();

    // Layout measures, in pixels
    int HeaderMinWidth() const { return m_headerMinWidth; }
    int HeaderHeight() const { return m_headerHeight; }
    int GridWidth() const { return m_gridWidth; }
    int GridHeight() const { return m_gridHeight; }
    // This is refreshed only by AdjustCalendarSize; AlignPanels and sizeHint measure the label
    // themselves.
    int TodayLineHeight() const { return m_todayLineHeight; }

    // Single-line advance width and height of text in the given font.
    static int TextWidthOf(const QFont &font, const QString &text);
    static int TextHeightOf(const QFont &font, const QString &text);

    // Sub-controls
    QFrame *HeaderPanel() const { return m_headerPanel; }
    QToolButton *MonthButton() const { return m_monthButton; }
    QLineEdit *YearEdit() const { return m_yearEdit; }
    QFrame *GridPanel() const { return m_gridPanel; }
    TKavDayGrid *DayGrid() const { return m_dayGrid; }
    QLabel *TodayLabel() const { return m_todayLabel; }

    QSize sizeHint() const override;

signals:
    // Emitted after the header texts and cells are updated, including when a click on the today
    // label leaves the date unchanged.
    void OnDateChanged();
    // Fires for clicks on any watched child, including day cells and the today label, before the
    // date changes.
    void OnClick();
    void OnDblClick();
    // position in the calendar's coordinates
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint position);
    // Emitted on every resize, before the panels are realigned.
    void OnResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateDays();
    void DateChanged();
    void ArrangeHeader();
    void ArrangeDayGrid();
    void AlignPanels();
    void DrawDayCell(QPainter &painter, int column, int row, const QRect &rect);
    void DayCellClick(QPoint position);
    void MonthButtonClick();
    void MonthChosen(TKavPopupForm &popup, int month);
    void YearEditEnter();
    void YearEditExit();
    bool YearEditKeyUp(int key);
    void TodayLabelClick();
    void CalendarClick();
    void CalendarDblClick();
    void ChildClick(QWidget *source, QPoint position);
    void ChildMouseMove(QWidget *source, QMouseEvent *event);
    void DayFontChanged();
    void ApplyHeaderColors();
    void ApplyFontColor(QWidget *widget, const TKavFont &font, QPalette::ColorRole role);
    void UpdateTodayLabelCaption();

    QDate m_date;
    TDoW m_firstDayOfWeek = dowMonday;
    TDoWSet m_specialDays = 0;
    TColor m_specialDaysColor = clRed;
    bool m_graphicToday = true;
    TColor m_calendarColor = clWhite;
    // The header background, and also the year edit's base colour while it is not being edited.
    TColor m_headerColor = 0xA70000;
    TColor m_todayLabelColor = clWhite;
    // The caption as given, without the padding and date that the label shows.
    QString m_todayLabelCaption;
    TAlignment m_todayLabelAlignment = TAlignment::taCenter;
    bool m_enabled = true;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    TBorderStyle m_borderStyle = TBorderStyle::bsRaisedPanel;

    TKavFont m_dayNamesFont;
    TKavFont m_todayFont;
    TKavFont m_monthDayFont;
    TKavFont m_otherDayFont;
    TKavFont m_monthFont;
    TKavFont m_yearFont;
    TKavFont m_todayLabelFont;
    QPixmap m_todayPicture;

    // The last accepted year text; Escape and rejected entries restore it.
    QString m_rememberedYearText;
    // The year edit's text colour saved by YearEditEnter and restored by YearEditExit.
    TColor m_rememberedYearFontColor = clWhite;

    // These are set by ArrangeHeader and ArrangeDayGrid, and stay 0 until the constructor lays out
    // the children.
    int m_headerMinWidth = 0;
    int m_headerHeight = 0;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    int m_todayLineHeight = 0;
    // Set at the end of the constructor; until then SetYearFont and resizeEvent do not run
    // AdjustCalendarSize.
    bool m_constructed = false;
    // True while AdjustCalendarSize runs, so the resizes it causes do not start it again.
    bool m_adjusting = false;

    TDayCells m_cells;
    TMouseForwarder *m_mouse = nullptr;
    // The children are parented to this frame or its panels, so Qt deletes them with the calendar.
    QFrame *m_headerPanel = nullptr;
    QToolButton *m_monthButton = nullptr;
    QLineEdit *m_yearEdit = nullptr;
    QFrame *m_gridPanel = nullptr;
    TKavDayGrid *m_dayGrid = nullptr;
    QLabel *m_todayLabel = nullptr;
};
