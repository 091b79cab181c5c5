#pragma once

// TfrmLeltariNyito: "Leltári nyitó rögzítése" (menu "&Leltári eredmény/Nyitó
// rögzítése"). The inventory surplus window recording stocktaking results:
// each OK stores the counted quantity of one item at the typed position, with
// the net unit price a difference will be valued at, as an unposted opening
// line (code 10, document "NYITO"). The stock changes only when the lines are
// posted ("Nyitó eredmények könyvelése", TfrmNyitoKonyvel).

#include "stock/frmleltartobblet.h"

class TfrmLeltariNyito : public TfrmLeltarTobblet {
    Q_OBJECT
public:
    explicit TfrmLeltariNyito(QWidget *owner);

protected:
    quint8 MovementCode() const override;
    QString SuccessMessage() const override
    {
        return QStringLiteral("A leltári nyitó tétel rögzítése megtörtént...");
    }
    int Konyvelve() const override { return 0; }
    Document MovementDocument() const override;
    // The surplus window's checks, the count being a number of 0 or more: 0
    // passes them (the movement itself refuses it), a negative count does not.
    bool ValidateInput() override;
    bool QuantityPositiveOnly() const override { return false; }
};
