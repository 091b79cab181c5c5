/*
 * Builds a month calendar from child widgets: a header frame holding a month tool button and a
 * year line edit, a grid panel holding a TKavDayGrid whose cells DrawDayCell paints from m_cells,
 * and a today label at the bottom. Property setters store a value, then recolour, repaint the
 * grid, or call AdjustCalendarSize to lay everything out again and raise the minimum size. Every
 * date change writes m_date and then calls DateChanged, which refreshes the header texts, rebuilds
 * m_cells and emits OnDateChanged. Clicks and moves on the children arrive through TMouseForwarder
 * and are dispatched by ChildClick. The year edit's focus and keys are handled in this object's
 * eventFilter.
 */
#include "widgets/kavcalendar.h"

#include "platform/clock.h"
#include "widgets/kavdatetext.h"
#include "widgets/kavdaygrid.h"
#include "platform/errordisplay.h"
#include "widgets/kavmouseforwarder.h"
#include "widgets/kavpictures.h"
#include "widgets/kavpopup.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace {

// Passed to showError when a month or year change would land on a day that the target month does
// not have.
const QString InvalidDateEncode = QStringLiteral("Invalid argument to date encode");

// A widget's palette is a value, so a copy is changed and set back; the widget's other roles are
// kept.
void setRoleColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// The key presses the year edit acts on when they are released
bool isYearEditKey(int key)
{
    // Enter is swallowed on press like the others, but YearEditKeyUp acts only on Return and
    // Escape.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

// The fonts are built in the initialiser list because the children created in the body take them,
// and ArrangeHeader and ArrangeDayGrid measure with them. In the body, m_date is set before the
// month and year texts are derived from it, and m_cells is filled before the grid gets its draw
// callback. m_constructed is set last, so SetYearFont and resizeEvent skip AdjustCalendarSize
// while the children are still being created.
TKavCalendar::TKavCalendar(QWidget *parent)
    : QFrame(parent),
      m_dayNamesFont(makeFont(clBlack, true)),
      m_todayFont(makeFont(clBlue, false)),
      m_monthDayFont(makeFont(clBlack, false)),
      m_otherDayFont(smallerFont(makeFont(clSilver, false))),
      m_monthFont(makeFont(clWhite, true)),
      m_yearFont(makeFont(clWhite, true)),
      m_todayLabelFont(makeFont(clBlack, true)),
      m_todayPicture(todayPicture())
{
    SetTabStop(true);
    setMinimumSize(0, 0);
    applyBorderStyle(*this, m_borderStyle);
    // The calendar starts on today; the month caption and year text below come from this date.
    m_date = appclock::today();
    m_mouse = new TMouseForwarder(this);

    m_headerPanel = new QFrame(this);
    m_headerPanel->setObjectName(QStringLiteral("HeaderPanel"));
    m_headerPanel->setAutoFillBackground(true);

    m_monthButton = new QToolButton(m_headerPanel);
    m_monthButton->setObjectName(QStringLiteral("MonthButton"));
    m_monthButton->setAutoRaise(true);
    m_monthButton->setFocusPolicy(Qt::NoFocus);
    m_monthButton->setText(MonthCaption(m_date));
    m_monthButton->setFont(m_monthFont.Font);
    ApplyFontColor(m_monthButton, m_monthFont, QPalette::ButtonText);

    m_yearEdit = new QLineEdit(m_headerPanel);
    m_yearEdit->setObjectName(QStringLiteral("YearEdit"));
    m_yearEdit->setFrame(false);
    m_yearEdit->setAlignment(Qt::AlignCenter);
    m_yearEdit->setMaxLength(4);
    m_yearEdit->setFocusPolicy(Qt::ClickFocus);
    m_yearEdit->setText(QString::number(m_date.year()));
    m_yearEdit->setFont(m_yearFont.Font);
    ApplyFontColor(m_yearEdit, m_yearFont, QPalette::Text);
    // Escape or a rejected entry in the year edit brings this text back.
    m_rememberedYearText = m_yearEdit->text();
    ApplyHeaderColors();
    // ArrangeHeader sets m_headerHeight, which AlignPanels later uses to place the panels.
    ArrangeHeader();

    m_gridPanel = new QFrame(this);
    m_gridPanel->setObjectName(QStringLiteral("GridPanel"));
    m_gridPanel->setAutoFillBackground(true);
    // m_cells is filled before the day grid exists, so its first paint already has cells.
    UpdateDays();
    m_dayGrid = new TKavDayGrid(m_gridPanel);
    m_dayGrid->setObjectName(QStringLiteral("DayGrid"));
    m_dayGrid->setDrawCell([this](QPainter &p, int c, int r, const QRect &rect) { DrawDayCell(p, c, r, rect); });
    // Going through the setter gives the grid panel and the grid the same colour, so the margins
    // around the grid match the cells.
    SetCalendarColor(m_calendarColor);
    ArrangeDayGrid();

    m_todayLabel = new QLabel(this);
    m_todayLabel->setObjectName(QStringLiteral("TodayLabel"));
    m_todayLabel->setAutoFillBackground(true);
    m_todayLabel->setAlignment(toQtAlignment(m_todayLabelAlignment));
    m_todayLabel->setFont(m_todayLabelFont.Font);
    ApplyFontColor(m_todayLabel, m_todayLabelFont, QPalette::WindowText);
    setRoleColor(m_todayLabel, QPalette::Window, toQColor(m_todayLabelColor));
    SetTodayLabelCaption(QStringLiteral("Today:"));

    // These children pass their mouse events to m_mouse, which reports them along with the source
    // widget; ChildClick then chooses the action by that source.
    for (QWidget *w : {static_cast<QWidget *>(m_headerPanel), static_cast<QWidget *>(m_yearEdit),
                       static_cast<QWidget *>(m_gridPanel), static_cast<QWidget *>(m_dayGrid),
                       static_cast<QWidget *>(m_todayLabel)})
        m_mouse->watch(w);
    // The month button is watched with the second argument false; its click opens the popup
    // through its own clicked signal, connected below.
    m_mouse->watch(m_monthButton, false);
    // The year edit's focus and key events reach eventFilter below.
    m_yearEdit->installEventFilter(this);
    connect(m_mouse, &TMouseForwarder::clicked, this, &TKavCalendar::ChildClick);
    connect(m_mouse, &TMouseForwarder::doubleClicked, this, [this] { runGuarded([this] { CalendarDblClick(); }); });
    connect(m_mouse, &TMouseForwarder::mouseMoved, this, &TKavCalendar::ChildMouseMove);
    connect(m_monthButton, &QToolButton::clicked, this, [this] { runGuarded([this] { MonthButtonClick(); }); });
    // The cursor is applied only now, because SetCursor sets it on every child.
    SetCursor(m_cursor);

    m_constructed = true;
}

TKavCalendar::~TKavCalendar() = default;

// --- properties ---------------------------------------------------------

void TKavCalendar::SetDate(QDate date)
{
    // Dates outside the calendar's range and the date already shown are ignored, so OnDateChanged
    // fires only on a real change.
    if (!isCalendarDate(date) || date == m_date)
        return;
    m_date = date;
    DateChanged();
}

void TKavCalendar::SetFirstDayOfWeek(TDoW day)
{
    // Which weekday each column holds depends on the first day of the week, so the cells are
    // rebuilt before the repaint.
    m_firstDayOfWeek = day;
    UpdateDays();
    m_dayGrid->update();
}

void TKavCalendar::SetSpecialDays(TDoWSet days)
{
    // Special days only change the text colour of this month's days in DrawDayCell, so a repaint
    // is enough.
    m_specialDays = days;
    m_dayGrid->update();
}

void TKavCalendar::SetSpecialDaysColor(TColor color)
{
    m_specialDaysColor = color;
    m_dayGrid->update();
}

void TKavCalendar::SetGraphicToday(bool on)
{
    m_graphicToday = on;
    m_dayGrid->update();
}

void TKavCalendar::SetCalendarColor(TColor color)
{
    m_calendarColor = color;
    setRoleColor(m_gridPanel, QPalette::Window, toQColor(color, palette()));
    setRoleColor(m_dayGrid, QPalette::Window, toQColor(color, palette()));
    m_gridPanel->update();
    m_dayGrid->update();
}

void TKavCalendar::SetHeaderColor(TColor color)
{
    m_headerColor = color;
    ApplyHeaderColors();
}

void TKavCalendar::SetDayNamesFont(const TKavFont &font)
{
    m_dayNamesFont = font;
    DayFontChanged();
}

void TKavCalendar::SetTodayFont(const TKavFont &font)
{
    m_todayFont = font;
    DayFontChanged();
}

void TKavCalendar::SetMonthDayFont(const TKavFont &font)
{
    m_monthDayFont = font;
    DayFontChanged();
}

void TKavCalendar::SetOtherDayFont(const TKavFont &font)
{
    m_otherDayFont = font;
    DayFontChanged();
}

void TKavCalendar::SetMonthFont(const TKavFont &font)
{
    m_monthFont = font;
    // The header's minimum width depends on the widest month name in this font, so the layout is
    // redone.
    m_monthButton->setFont(font.Font);
    ApplyFontColor(m_monthButton, font, QPalette::ButtonText);
    AdjustCalendarSize();
}

void TKavCalendar::SetYearFont(const TKavFont &font)
{
    m_yearFont = font;
    m_yearEdit->setFont(font.Font);
    ApplyFontColor(m_yearEdit, font, QPalette::Text);
    applyEditColors(*m_yearEdit, m_yearEdit->hasFrame());
    if (m_constructed)
        AdjustCalendarSize();
}

void TKavCalendar::SetTodayLabelFont(const TKavFont &font)
{
    m_todayLabelFont = font;
    m_todayLabel->setFont(font.Font);
    ApplyFontColor(m_todayLabel, font, QPalette::WindowText);
}

void TKavCalendar::SetTodayLabelColor(TColor color)
{
    m_todayLabelColor = color;
    setRoleColor(m_todayLabel, QPalette::Window, toQColor(color, palette()));
}

void TKavCalendar::SetTodayLabelCaption(const QString &caption)
{
    m_todayLabelCaption = caption;
    // Today's date is read when the caption is set and padded with a space on each side. With the
    // caption "Today:" the label reads " Today: <short date> ".
    m_todayLabel->setText(QLatin1Char(' ') + caption + QLatin1Char(' ') + shortDateText(appclock::today())
                          + QLatin1Char(' '));
}

void TKavCalendar::SetTodayLabelAlignment(TAlignment alignment)
{
    m_todayLabelAlignment = alignment;
    m_todayLabel->setAlignment(toQtAlignment(alignment));
}

void TKavCalendar::SetEnabled(bool enabled)
{
    // Qt's enabled state is always set, but the children and the header colours change only when
    // the stored flag changes.
    setEnabled(enabled);
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    for (QWidget *w : {static_cast<QWidget *>(m_dayGrid), static_cast<QWidget *>(m_yearEdit),
                       static_cast<QWidget *>(m_monthButton), static_cast<QWidget *>(m_todayLabel),
                       static_cast<QWidget *>(m_headerPanel), static_cast<QWidget *>(m_gridPanel)})
        w->setEnabled(enabled);
    // While disabled, the header takes clDisabledBackground instead of the header colour.
    ApplyHeaderColors();
}

void TKavCalendar::SetCursor(Qt::CursorShape shape)
{
    m_cursor = shape;
    setCursor(shape);
    for (QWidget *w : {static_cast<QWidget *>(m_dayGrid), static_cast<QWidget *>(m_gridPanel),
                       static_cast<QWidget *>(m_todayLabel), static_cast<QWidget *>(m_headerPanel),
                       static_cast<QWidget *>(m_monthButton)})
        w->setCursor(shape);
    // The year edit keeps the text cursor while it is being edited.
    m_yearEdit->setCursor(m_yearEdit->hasFocus() ? Qt::IBeamCursor : shape);
}

void TKavCalendar::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    applyBorderStyle(*this, style);
    // The border style changes contentsRect, so the panels are placed again.
    AlignPanels();
}

QString TKavCalendar::MonthCaption(QDate date) const
{
    // Only the month is used; the year is shown in the year edit.
    return longMonthName(date.month());
}

// --- layout -------------------------------------------------------------

int TKavCalendar::TextWidthOf(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int TKavCalendar::TextHeightOf(const QFont &font, const QString &text)
{
    return QFontMetrics(font).size(Qt::TextSingleLine, text).height();
}

void TKavCalendar::ArrangeHeader()
{
    // The header is 14 pixels taller than its tallest control, and the controls sit at y=7.
    // Example: controls 20 high give a header 34 high, with 7 pixels above and below.
    const int height = std::max(m_monthButton->sizeHint().height(), m_yearEdit->sizeHint().height());
    m_headerHeight = height + 14;
    int monthWidth = 0;
    for (int month = 1; month <= 12; ++month)
        monthWidth = std::max(monthWidth, TextWidthOf(m_monthFont.Font, longMonthName(month)));
    monthWidth += 10;
    const int yearWidth = TextWidthOf(m_yearFont.Font, QStringLiteral("0000")) + 10;
    // The minimum width is the widest month name plus 10, plus "0000" in the year font plus 10,
    // plus 30 for the gaps.
    m_headerMinWidth = monthWidth + yearWidth + 30;
    // The width left over is split into three equal gaps: before the button, between the button
    // and the edit, and after the edit. Example: width 200, month 80, year 40 gives gap 26, the
    // button at x 26 and the edit at x 132.
    const int gap = (width() - monthWidth - yearWidth) / 3;
    m_monthButton->setGeometry(gap, 7, monthWidth, height);
    m_yearEdit->setGeometry(gap + monthWidth + gap, 7, yearWidth, height);
    // Only the height is set here; AlignPanels sets the header's width and position.
    m_headerPanel->resize(m_headerPanel->width(), m_headerHeight);
}

void TKavCalendar::ArrangeDayGrid()
{
    // Every cell gets the size of the largest text any row can hold: the seven short day names in
    // the day-names font, and "00" in each of the three day fonts. Two pixels are added to the
    // height and six to the width. Example: widest text 18 and tallest 15 give cells of 24×17.
    int h = 0;
    int w = 0;
    const auto measure = [&](const QFont &font, const QString &text) {
        h = std::max(h, TextHeightOf(font, text));
        w = std::max(w, TextWidthOf(font, text));
    };
    for (int c = 0; c < 7; ++c)
        measure(m_dayNamesFont.Font, shortDayName(static_cast<TDoW>(c)));
    for (const TKavFont *font : {&m_todayFont, &m_monthDayFont, &m_otherDayFont})
        measure(font->Font, QStringLiteral("00"));
    h += 2;
    w += 6;
    m_dayGrid->setCellSize(w, h);
    m_gridWidth = TKavDayGrid::ColCount * w;
    m_gridHeight = TKavDayGrid::RowCount * h;
    // The grid is centred in the grid panel; AlignPanels centres it again whenever the panel
    // moves.
    m_dayGrid->setGeometry((m_gridPanel->width() - m_gridWidth) / 2, (m_gridPanel->height() - m_gridHeight) / 2,
                           m_gridWidth, m_gridHeight);
    m_dayGrid->update();
}

// Header on top, today line at the bottom, the grid panel in between.
void TKavCalendar::AlignPanels()
{
    const QRect area = contentsRect();
    // The label's height is its single-line text height, measured here each time.
    const int todayHeight = TextHeightOf(m_todayLabel->font(), m_todayLabel->text());
    m_headerPanel->setGeometry(area.left(), area.top(), area.width(), m_headerHeight);
    // bottom() + 1 - height puts the label's last pixel on the content area's last row.
    m_todayLabel->setGeometry(area.left(), area.bottom() + 1 - todayHeight, area.width(), todayHeight);
    m_gridPanel->setGeometry(area.left(), area.top() + m_headerHeight, area.width(),
                             std::max(0, area.height() - m_headerHeight - todayHeight));
    m_dayGrid->move((m_gridPanel->width() - m_gridWidth) / 2, (m_gridPanel->height() - m_gridHeight) / 2);
}

void TKavCalendar::AdjustCalendarSize()
{
    // m_adjusting blocks re-entry: the resize below raises resizeEvent, which calls this method
    // again.
    if (m_adjusting)
        return;
    m_adjusting = true;
    const auto arrange = [this] {
        ArrangeHeader();
        AlignPanels();
        ArrangeDayGrid();
    };
    arrange();
    m_todayLineHeight = TextHeightOf(m_todayLabel->font(), m_todayLabel->text());
    const int minHeight = m_headerHeight + m_gridHeight + m_todayLineHeight + 10;
    const int minWidth = std::max(m_gridWidth, m_headerMinWidth) + 5;
    const QSize before = size();
    setMinimumSize(minWidth, minHeight);
    if (width() < minWidth || height() < minHeight)
        resize(std::max(width(), minWidth), std::max(height(), minHeight));
    // The first layout used the old size, so it runs again only when the resize changed the size.
    if (size() != before)
        arrange();
    m_adjusting = false;
}

void TKavCalendar::Repaint()
{
    update();
    AdjustCalendarSize();
    for (QWidget *w : {static_cast<QWidget *>(m_headerPanel), static_cast<QWidget *>(m_gridPanel),
                       static_cast<QWidget *>(m_todayLabel), static_cast<QWidget *>(m_yearEdit),
                       static_cast<QWidget *>(m_monthButton), static_cast<QWidget *>(m_dayGrid)})
        w->update();
}

QSize TKavCalendar::sizeHint() const
{
    // The same formula as the minimum size in AdjustCalendarSize, but the today line is measured
    // fresh rather than read from m_todayLineHeight.
    const int todayHeight = TextHeightOf(m_todayLabel->font(), m_todayLabel->text());
    return {std::max(m_gridWidth, m_headerMinWidth) + 5, m_headerHeight + m_gridHeight + todayHeight + 10};
}

void TKavCalendar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // OnResize is emitted before the panels are realigned to the new size.
    runGuarded([this] { emit OnResize(); });
    AlignPanels();
    if (m_constructed)
        AdjustCalendarSize();
}

void TKavCalendar::DayFontChanged()
{
    m_dayGrid->update();
    AdjustCalendarSize();
}

// --- state --------------------------------------------------------------

void TKavCalendar::UpdateDays()
{
    // Today's date is passed as well, so the cells can mark today apart from the other days.
    m_cells.Update(m_date, appclock::today(), m_firstDayOfWeek);
}

void TKavCalendar::DateChanged()
{
    // The header texts and cells are updated and the grid repainted before the signal, so a
    // listener already sees the new state.
    m_yearEdit->setText(QString::number(m_date.year()));
    m_monthButton->setText(MonthCaption(m_date));
    UpdateDays();
    m_dayGrid->update();
    emit OnDateChanged();
}

void TKavCalendar::ApplyHeaderColors()
{
    // The header and the month button get the same colour, so the button blends into the header.
    const QColor header = toQColor(m_enabled ? m_headerColor : clDisabledBackground, palette());
    setRoleColor(m_headerPanel, QPalette::Window, header);
    // a style that lights the month button up under the mouse does so in the
    // header's colour, keeping the white caption readable
    QPalette month = m_monthButton->palette();
    month.setColor(QPalette::Button, header);
    month.setColor(QPalette::Window, header);
    m_monthButton->setPalette(month);
    // While the year edit has the focus it keeps the white editing look set by YearEditEnter;
    // YearEditExit restores the header colours.
    if (!m_yearEdit->hasFocus()) {
        setRoleColor(m_yearEdit, QPalette::Base, toQColor(m_headerColor, palette()));
        applyEditColors(*m_yearEdit);
    }
}

void TKavCalendar::ApplyFontColor(QWidget *widget, const TKavFont &font, QPalette::ColorRole role)
{
    QPalette p = widget->palette();
    // The colour is resolved against the calendar's palette, not the target widget's.
    const QColor color = toQColor(font.Color, palette());
    p.setColor(role, color);
    // WindowText is set as well as the given role, so the colour holds whichever of the two the
    // widget paints its text with.
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

// --- drawing ------------------------------------------------------------

void TKavCalendar::DrawDayCell(QPainter &painter, int column, int row, const QRect &rect)
{
    TKavFont font;
    QString text;
    bool marked = false;
    const TDayCell *cell = nullptr;
    // Row 0 shows the day names, shifted by the first day of the week through columnDay. The other
    // rows take their date, kind and selection from m_cells.
    if (row == 0) {
        text = shortDayName(columnDay(m_firstDayOfWeek, column));
        font = m_dayNamesFont;
    } else {
        cell = &m_cells.at(column, row);
        text = QString::number(cell->Date.day());
        switch (cell->Kind) {
        case dkThisMonth:
            font = m_monthDayFont;
            // Only this month's days take the special colour; today keeps the today font even on a
            // special weekday.
            if (contains(m_specialDays, cell->DayOfWeek))
                font.Color = m_specialDaysColor;
            break;
        case dkEarlier:
        case dkLater:
            font = m_otherDayFont;
            break;
        case dkToday:
            font = m_todayFont;
            break;
        }
        marked = cell->Selected;
    }

    const QColor gridColor = toQColor(m_calendarColor, palette());
    painter.fillRect(rect, gridColor);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    // Draws a line under the day names, inset by 2 pixels at the outer ends of the first and last
    // columns.
    if (row == 0) {
        const int from = rect.left() + (column == 0 ? 2 : 0);
        const int to = rect.right() - (column == TKavDayGrid::ColCount - 1 ? 2 : 0);
        painter.drawLine(from, rect.bottom(), to, rect.bottom());
    }
    // The selected day gets bold underlined text inside a dotted black frame, and its inside is
    // filled again with the grid colour.
    if (marked) {
        font.Font.setUnderline(true);
        font.Font.setBold(true);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.fillRect(rect.adjusted(1, 1, -1, -1), gridColor);
    }
    // The today picture is drawn before the text, so the day number stays on top.
    if (cell && cell->Kind == dkToday && m_graphicToday)
        painter.drawPixmap(rect, m_todayPicture);
    painter.setFont(font.Font);
    painter.setPen(toQColor(font.Color, palette()));
    painter.drawText(rect, Qt::AlignCenter, text);
}

// --- user actions -------------------------------------------------------

void TKavCalendar::CalendarClick()
{
    emit OnClick();
}

void TKavCalendar::CalendarDblClick()
{
    emit OnDblClick();
}

void TKavCalendar::ChildClick(QWidget *source, QPoint position)
{
    runGuarded([&] {
        // Any other watched child, such as the header panel, the year edit or the grid panel, only
        // emits OnClick.
        if (source == m_dayGrid)
            DayCellClick(position);
        else if (source == m_todayLabel)
            TodayLabelClick();
        else
            CalendarClick();
    });
}

void TKavCalendar::ChildMouseMove(QWidget *source, QMouseEvent *event)
{
    runGuarded([&] {
        // The position is mapped from the source child's coordinates into the calendar's.
        emit OnMouseMove(event->buttons(), event->modifiers(), source->mapTo(this, event->position().toPoint()));
    });
}

void TKavCalendar::DayCellClick(QPoint position)
{
    // OnClick fires even when the click hits the day-names row or leaves the date unchanged.
    CalendarClick();
    const QPoint cell = m_dayGrid->cellAt(position);
    // Row 0 holds the day names, not dates.
    if (cell.y() < 1)
        return;
    const QDate day = m_cells.at(cell.x(), cell.y()).Date;
    // the days shown before the first and after the last year are not picked
    if (day != m_date && isCalendarDate(day)) {
        m_date = day;
        DateChanged();
    }
}

void TKavCalendar::TodayLabelClick()
{
    CalendarClick();
    m_date = appclock::today();
    // DateChanged is called even when the date already is today, so OnDateChanged still fires.
    DateChanged();
}

void TKavCalendar::MonthButtonClick()
{
    CalendarClick();
    // self becomes null if the calendar is destroyed while the modal popup runs; the delete after
    // ShowModal is skipped in that case.
    QPointer<TKavCalendar> self(this);
    QPointer<TKavPopupForm> popup = new TKavPopupForm(this);
    auto *panel = new QFrame(popup);
    panel->setAutoFillBackground(true);
    setRoleColor(panel, QPalette::Window, Qt::white);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);

    const int buttonWidth = m_monthButton->width();
    const int buttonHeight = m_monthButton->height();
    // The popup has two columns and six rows of buttons, each the size of the header's month
    // button, plus 2 pixels for the panel frame.
    popup->resize(2 * buttonWidth + 2, 6 * buttonHeight);
    panel->setGeometry(popup->rect());
    const QPoint below = mapToGlobal(QPoint(m_monthButton->x(), m_monthButton->y() + buttonHeight));
    popup->MoveOnScreen(QPoint(below.x(), below.y() + 1), mapToGlobal(QPoint(0, m_monthButton->y())).y());

    TKavFont font = m_monthFont;
    font.Color = clBlack;
    int top = 0;
    for (int month = 1; month <= 12; ++month) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QStringLiteral("BT%1").arg(month));
        button->setAutoRaise(true);
        button->setFont(font.Font);
        ApplyFontColor(button, font, QPalette::ButtonText);
        button->setText(longMonthName(month));
        // Odd months go in the left column and even months in the right. top advances after each
        // even month, so January and February share the first row and November and December the
        // sixth.
        button->setGeometry(month % 2 == 1 ? 1 : buttonWidth + 1, top, buttonWidth, buttonHeight);
        if (month % 2 == 0)
            top += buttonHeight;
        connect(button, &QToolButton::clicked, this,
                [this, popup, month] { runGuarded([&] { MonthChosen(*popup, month); }); });
    }
    popup->ShowModal();
    if (self)
        delete popup;
}

void TKavCalendar::MonthChosen(TKavPopupForm &popup, int month)
{
    // The year and the day are read before the popup closes.
    const int year = m_date.year();
    const int day = m_date.day();
    popup.close();
    // The day is kept. Choosing April while on 31 March gives 31 April, which is invalid, so the
    // error is shown and the date stays.
    const QDate chosen(year, month, day);
    if (!chosen.isValid()) {
        showError(InvalidDateEncode);
        return;
    }
    if (chosen != m_date) {
        m_date = chosen;
        DateChanged();
    }
}

void TKavCalendar::YearEditEnter()
{
    // This is the text that Escape restores and that YearEditExit compares against.
    m_rememberedYearText = m_yearEdit->text();
    setRoleColor(m_yearEdit, QPalette::Base, Qt::white);
    // The header text colour is saved for YearEditExit, while editing shows black text on white in
    // a frame.
    m_rememberedYearFontColor = fromQColor(m_yearEdit->palette().color(QPalette::Text));
    setRoleColor(m_yearEdit, QPalette::Text, Qt::black);
    m_yearEdit->setFrame(true);
    applyEditColors(*m_yearEdit, true);
    m_yearEdit->setCursor(Qt::IBeamCursor);
}

void TKavCalendar::YearEditExit()
{
    // The base colour is taken from the header panel's window colour, so the edit blends into the
    // header again.
    setRoleColor(m_yearEdit, QPalette::Base, m_headerPanel->palette().color(QPalette::Window));
    m_yearEdit->setCursor(m_cursor);
    m_yearEdit->setFrame(false);
    setRoleColor(m_yearEdit, QPalette::Text, toQColor(m_rememberedYearFontColor));
    applyEditColors(*m_yearEdit);

    const QString text = m_yearEdit->text();
    bool isNumber = false;
    const int year = text.toInt(&isNumber);
    // The entry is rejected and the remembered text restored when it is not exactly four
    // characters, not a number, outside FirstCalendarYear..LastCalendarYear, or unchanged.
    // Example: "99" is rejected.
    if (text.size() != 4 || !isNumber || year < FirstCalendarYear || year > LastCalendarYear
        || text == m_rememberedYearText) {
        m_yearEdit->setText(m_rememberedYearText);
        return;
    }
    // The month and the day are kept. From 29 February 2024, entering 2023 gives an invalid date,
    // so the error is shown.
    const QDate moved(year, m_date.month(), m_date.day());
    if (!moved.isValid()) {
        m_yearEdit->setText(m_rememberedYearText);
        showError(InvalidDateEncode);
        return;
    }
    m_date = moved;
    DateChanged();
}

// Return commits the year (the focus moves to the grid), Escape restores it.
bool TKavCalendar::YearEditKeyUp(int key)
{
    // Return moves the focus to the grid, and the FocusOut that follows runs YearEditExit, which
    // commits the year.
    if (key == Qt::Key_Return)
        m_dayGrid->setFocus(Qt::OtherFocusReason);
    else if (key == Qt::Key_Escape)
        m_yearEdit->setText(m_rememberedYearText);
    return isYearEditKey(key);
}

bool TKavCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_yearEdit)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus moves caused by a popup or by window activation neither start nor end an edit, so
        // switching windows leaves the edit's state as it was.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        if (event->type() == QEvent::FocusIn)
            runGuarded([this] { YearEditEnter(); });
        else
            runGuarded([this] { YearEditExit(); });
        break;
    }
    case QEvent::KeyPress:
        // swallowed so that a dialog or popup around the calendar does not act on them
        return isYearEditKey(static_cast<QKeyEvent *>(event)->key());
    case QEvent::KeyRelease: {
        bool handled = false;
        runGuarded([&] { handled = YearEditKeyUp(static_cast<QKeyEvent *>(event)->key()); });
        return handled;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
