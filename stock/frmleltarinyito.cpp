/*
 * Reuses the whole surplus window and changes only the movement code, the document number, the
 * posted flag and the quantity check. The layout, the typed position and the receipt price figures
 * are those of TfrmLeltarTobblet.
 */
#include "stock/frmleltarinyito.h"

#include "core/dialoghelpers.h"
#include "core/mozgas.h"

#include <QLineEdit>

TfrmLeltariNyito::TfrmLeltariNyito(QWidget *owner) : TfrmLeltarTobblet(owner)
{
    setWindowTitle(QStringLiteral("Leltári nyitó rögzítése"));
}

quint8 TfrmLeltariNyito::MovementCode() const
{
    return rmkNyito;
}

TfrmRaktariMozgas::Document TfrmLeltariNyito::MovementDocument() const
{
    Document doc = TfrmLeltarTobblet::MovementDocument();
    // Every opening line carries the same document number, replacing whatever the base document
    // held.
    doc.bizonylatSzam = QStringLiteral("NYITO");
    return doc;
}

bool TfrmLeltariNyito::ValidateInput()
{
    if (!CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")))
        return false;
    // Only a well-formed negative number is refused here; a malformed text passes on to the base's
    // quantity check.
    if (IsValidFloat(ed_Mennyiseg->text()) && Quantity() < 0) {
        ShowWarning(QStringLiteral("Helytelen számformátum..."));
        ed_Mennyiseg->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return TfrmLeltarTobblet::ValidateInput();
}
