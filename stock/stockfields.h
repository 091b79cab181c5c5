#pragma once

// Field rules the stock windows share: capitals, swallowed blanks, numbers in
// the program locale, the work-sheet barcode cut, the read-only display
// fields, the buttons, and the four edits of a typed storage position.

#include "core/masterdataobjects.h"
#include "core/raktarihely.h"

#include <QString>

#include <functional>
#include <memory>

class IdCombo;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TTorzsElem;

// The six master lists a stock window keeps for itself, loaded from the data
// module's tables (groups before types: each type finds its group).
void LoadStockLists(TPartnerList &partners, TAltKtghList &ktghs, TCsoportList &csoportok, TTipusList &tipusok,
                    TAfaTipusokList &afaTipusok, TTulajdonsagList &tulajdonsagok);

// The same six lists read again: another user changed master data the window
// relied on. They take the new rows only when every read succeeded.
void ReloadStockLists(TPartnerList &partners, TAltKtghList &ktghs, TCsoportList &csoportok, TTipusList &tipusok,
                      TAfaTipusokList &afaTipusok, TTulajdonsagList &tulajdonsagok);

// Refills a combo box and selects again the entry whose item has the id of the
// one selected before (no entry when it is no longer offered). Quietly: the
// combo box's change rules do not run.
void RefillKeepingChoice(QComboBox *combo, const std::function<void(IdCombo &)> &fill);

// Makes a line edit show and keep its text in capitals.
void MakeUpperCase(QLineEdit *edit);
// Makes an edit swallow a typed blank.
void SwallowBlanks(QWidget *edit);
// The decimal separator of the program locale.
QChar DecimalSeparator();
// A number as "%1.2f" with the program locale's decimal separator.
QString FormatQuantity(double value);
// The work-sheet number cut from a barcode scan: when enabled and the trimmed
// text is longer than count, the count characters from startPos (counted
// from 1; BarkodStartPos, BarkodEndPos); otherwise the text unchanged.
QString BarkodCut(const QString &text, bool enabled, int startPos, int count);

// A read-only field that shows what the window found: no tab stop, drawn in
// the button colour so that it does not look like an input.
void MakeDisplayField(QLineEdit *edit);
// A button of a stock window: Enter presses it while it has the focus, and
// the focused button is drawn as the default one.
QPushButton *StockButton(const char *name, const QString &caption, QWidget *parent);

// Column lengths of the texts the stock windows store or look up.
constexpr int kStockCodeLength = 70;       // TTORZS.FRAKTKOD, TANYAGMOZGAS.FANYAGKOD
constexpr int kOrderCodeLength = 70;       // TTORZS.FRENDKOD
constexpr int kDocumentNumberLength = 70;  // TANYAGMOZGAS.FBIZONYLATSZAM
constexpr int kNameLength = 100;           // TPARTNEREK.FNEV, TKOLTSEGHELYEK.FNEV

// The error box of the posting windows: caption "Hiba", error icon, one OK.
void ShowHiba(const QString &text);

// Drawing of a widget suspended while a long run of changes goes on.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget *widget);
    ~UpdatesSuspended();
    UpdatesSuspended(const UpdatesSuspended &) = delete;
    UpdatesSuspended &operator=(const UpdatesSuspended &) = delete;

private:
    QWidget *m_widget;
    bool m_was;
};

// Lengths of the parts of a typed position: row, column and shelf keep 4
// characters in the position code; a typed box at most 20.
constexpr int kPositionPartLength = 4;
constexpr int kBoxLength = 20;

// An edit of a typed position, ed_Sor, ed_Oszlop, ed_Polc or ed_Doboz:
// capitals, a typed blank swallowed, limited to its part's length; drawn
// disabled while disabled.
enum class PositionPart { Sor, Oszlop, Polc, Doboz };
QLineEdit *PositionEdit(PositionPart part, QWidget *parent);

// The four edits of a typed position, seen together.
struct PositionFields {
    QLineEdit *sor = nullptr;
    QLineEdit *oszlop = nullptr;
    QLineEdit *polc = nullptr;
    QLineEdit *doboz = nullptr;

    // "Sor:" ed_Sor "Oszlop:" ed_Oszlop "Polc:" ed_Polc "Doboz:" ed_Doboz in one line.
    void AddTo(QHBoxLayout *line, QWidget *parent) const;
    // The position in ktgh of the texts with leading and trailing blanks removed.
    TRaktariHely Position(const std::shared_ptr<TAltKtgh> &ktgh) const;
    // A box the window fills in itself (a collector's code, an existing
    // position's box) is kept whole, however long.
    void SetBox(const QString &text) const;
    // Copies cells 0 to 3 of a data row (grid row 1 or more) of a position
    // grid; the header row and an empty row copy nothing.
    void CopyRow(QTableWidget *grid, int gridRow) const;
    // A collector lies in boxes named after it: its code is the box and the
    // box is locked; any other item empties and unlocks the box.
    void ItemShown(const TTorzsElem &item) const;
    void ItemShown(bool collector, const QString &code) const;
    // Before a collector is put into the typed position: its box must be the
    // collector's code. Otherwise the warning, the box set back to the code
    // and locked, and false; true for any other item.
    bool CheckCollectorBox(const TTorzsElem &item) const;
};
