/*
 * Edits one partner in a 14-row grid: row 2 is its type, picked from a cell combo, rows 3 to 12
 * are ten free-text fields and row 13 the discount percentage. textLabels and textFields supply
 * the text rows in parallel, so ItemToGrid and GridToItem walk them by the same index. SaveItem
 * checks the type change with qPartnerTipus and qPartnerTorzsDb before saving.
 */
#include "masterdata/frmeditpartner.h"

#include "core/datamodule.h"
#include "core/masterdataobjects.h"

#include <QComboBox>

#include <array>

namespace {

const int kTipusRow = 2;
const int kDiscountRow = 13;

// Index i labels row 3 + i and must stay in step with textFields; for example index 1, Ir.szám, is
// row 4.
QStringList textLabels()
{
    return {QStringLiteral("Ország"),  QStringLiteral("Ir.szám"),   QStringLiteral("Település"),
            QStringLiteral("Utca,házszám"), QStringLiteral("Telefon"), QStringLiteral("Fax"),
            QStringLiteral("E-mail"),  QStringLiteral("Adószám"),   QStringLiteral("Bankszámla"),
            QStringLiteral("Kártyaszám")};
}

// The ten text fields in the order of rows 3 to 12.
std::array<QString *, 10> textFields(TPartner &p)
{
    // The array size, the label count and kDiscountRow (3 + 10 = 13) all change together when a
    // field is added.
    return {&p.Orszag, &p.Irsz, &p.Telepules, &p.Utca, &p.Telefon, &p.Fax, &p.Email, &p.Adoszam, &p.Bankszla,
            &p.Kartyaszam};
}

} // namespace

TfrmEditPartner::TfrmEditPartner(QWidget *owner) : TfrmEditAbstractItem(owner)
{
    setWindowTitle(QStringLiteral("Partner"));
    m_tipus = AddCellCombo(QStringLiteral("cbo_PartnerTipusok"), PartnerTipusNevek(), kTipusRow,
                           EnumCellHandlers(kTipusRow, ptVevo, &TPartner::Tipus, &TPartner::TipusNev));
    // The columns of TPARTNEREK: FNEV and the ten texts of rows 3 to 12 (FIRSZ is the shorter).
    LimitRow(1, 100);
    for (int row = 3; row < kDiscountRow; ++row)
        LimitRow(row, row == 4 ? 70 : 100);
}

QComboBox *TfrmEditPartner::cbo_PartnerTipusok() const
{
    return m_tipus->combo();
}

void TfrmEditPartner::ItemToGrid()
{
    const auto partner = ItemAs<TPartner>();
    if (!partner)
        return TfrmEditAbstractItem::ItemToGrid();
    // Fourteen rows, 0 to 13, so kDiscountRow exists before setRow writes it.
    cells().setRowCount(14);
    TfrmEditAbstractItem::ItemToGrid();
    setRow(kTipusRow, QStringLiteral("Típus"), partner->TipusNev());
    cells().setCellReadOnly(1, kTipusRow, true);
    const QStringList labels = textLabels();
    const auto fields = textFields(*partner);
    for (int i = 0; i < labels.size(); ++i)
        setRow(3 + i, labels.at(i), *fields[size_t(i)]);
    setRow(kDiscountRow, QStringLiteral("Kedvezmény (%)"), FormatRate(partner->Kedvezmeny));
    cells().setColWidth(1, 220);
}

void TfrmEditPartner::GridToItem()
{
    TfrmEditAbstractItem::GridToItem();
    const auto partner = ItemAs<TPartner>();
    // A grid with no row 13 was filled for an item that isn't a TPartner, so nothing more is read.
    if (!partner || cells().rowCount() <= kDiscountRow)
        return;
    const auto fields = textFields(*partner);
    for (int i = 0; i < int(fields.size()); ++i)
        *fields[size_t(i)] = value(3 + i);
    // The discount is parsed with GridFloat from the text that FormatRate wrote in ItemToGrid.
    partner->Kedvezmeny = GridFloat(value(kDiscountRow));
}

bool TfrmEditPartner::SaveItem()
{
    const auto partner = ItemAs<TPartner>();
    return SaveAfterQuestion(
        DM->stmt(QStringLiteral("qPartnerIdo")),
        [&] {
            partner->CheckTypeChange(DM->stmt(QStringLiteral("qPartnerTipus")),
                                     DM->stmt(QStringLiteral("qPartnerTorzsDb")));
        },
        [&] {
            return partner->SaveToDB(DM->stmt(QStringLiteral("iPartnerek")), DM->stmt(QStringLiteral("uPartnerek")),
                                     DM->stmt(QStringLiteral("qPartnerekAzon")), true, CurrentUser,
                                     &DM->stmt(QStringLiteral("qPartnerIdo")));
        });
}
