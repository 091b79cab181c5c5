#pragma once

// The six weeks a month calendar shows: 42 consecutive days starting on the
// chosen first day of the week, each with its kind and selection mark.

#include <QDate>

#include <array>
#include <cstdint>

enum TDoW : std::uint8_t {
    dowMonday = 0,
    dowTuesday,
    dowWednesday,
    dowThursday,
    dowFriday,
    dowSaturday,
    dowSunday,
};

// A set of weekdays in one byte: bit n stands for the weekday of value n.
using TDoWSet = std::uint8_t;
constexpr TDoWSet dowBit(TDoW day) { return static_cast<TDoWSet>(1u << day); }
constexpr bool contains(TDoWSet set, TDoW day) { return (set & dowBit(day)) != 0; }

TDoW dayOfWeek(QDate date);
// The weekday shown in column `column` (0 to 6) when the week starts on `first`.
TDoW columnDay(TDoW first, int column);

enum TDayKind : std::uint8_t {
    dkThisMonth = 0, // a day of the shown month
    dkEarlier = 1,   // a day of the month before
    dkLater = 2,     // a day of the month after
    dkToday = 3,     // today, when it lies in the shown month
};

struct TDayCell {
    QDate Date;
    TDayKind Kind = dkThisMonth;
    bool Selected = false;
    TDoW DayOfWeek = dowMonday;
};

class TDayCells {
public:
    static constexpr int Columns = 7;
    static constexpr int Weeks = 6;

    // Fills the cells for the month of `date`.
    void Update(QDate date, QDate today, TDoW firstDayOfWeek);

    // column 0 to 6, week row 1 to 6 (row 0 of the grid holds the day names)
    const TDayCell &at(int column, int row) const { return m_cells.at((row - 1) * Columns + column); }

private:
    std::array<TDayCell, Columns * Weeks> m_cells{};
};
