/*
 * Edits one group type: row 2 is its group, chosen in a cell combo, and row 3 its description. The
 * combo starts empty; SetCsoportList fills it and must come before ItemToGrid, which looks the
 * item's group up in it. The chosen group lives as cell text and as a TAbstractIdPtr in the cell's
 * data, and GridToItem takes it from the data. SaveItem vets the function the type's items would
 * take from its group.
 */
#include "masterdata/frmedittipus.h"

#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/gyujtoszabaly.h"
#include "core/masterdataobjects.h"
#include "masterdata/gridcellcombo.h"
#include "platform/dialogservice.h"
#include "widgets/idlistadapters.h"

#include <QComboBox>

namespace {
const int kCsoportRow = 2;
const int kLeirasRow = 3;
} // namespace

TfrmEditTipus::TfrmEditTipus(QWidget *owner) : TfrmEditAbstractItem(owner)
{
    setWindowTitle(QStringLiteral("Csoport típus"));
    m_csoport = AddCellCombo(QStringLiteral("cbo_Csoportok"), {}, kCsoportRow,
                             {[this] { return bool(ItemAs<TTipus>()); },
                              [this] { return comboIndexOfItemGroup(); },
                              [this](int index) {
                                  const TAbstractIdPtr group = ComboItem(cbo_Csoportok(), index);
                                  if (!group)
                                      return false;   // a type needs its group
                                  ItemAs<TTipus>()->SetCsoport(group);
                                  cells().setCell(1, kCsoportRow, group->Name);
                                  cells().setCellData(1, kCsoportRow, QVariant::fromValue(group));
                                  return true;
                              }});
    LimitRow(1, 70);            // TTIPUSOK.FNEV
    LimitRow(kLeirasRow, 255);  // FLEIRAS
}

QComboBox *TfrmEditTipus::cbo_Csoportok() const
{
    return m_csoport->combo();
}

void TfrmEditTipus::SetCsoportList(const TCsoportList *list)
{
    m_csoportList = list;
    // A null list only clears the pointer; the combo keeps whatever it was filled with before.
    if (list) {
        ComboIdAdapter combo(cbo_Csoportok());
        list->FillCombo(combo);
    }
}

int TfrmEditTipus::comboIndexOfItemGroup() const
{
    const auto tipus = ItemAs<TTipus>();
    if (!tipus || !tipus->Csoport())
        return -1;
    for (int i = 0; i < cbo_Csoportok()->count(); ++i) {
        const auto group = std::dynamic_pointer_cast<TCsoport>(ComboItem(cbo_Csoportok(), i));
        // Groups are matched by IntId, not by pointer, so a group object from another list with
        // the same id still matches; for example, the item's group with id 5 found at index 2
        // gives 2.
        if (group && group->IntId() == tipus->Csoport()->IntId())
            return i;
    }
    return -1;
}

void TfrmEditTipus::ItemToGrid()
{
    if (cells().rowCount() < 4)
        cells().setRowCount(4);
    TfrmEditAbstractItem::ItemToGrid();
    const auto tipus = ItemAs<TTipus>();
    const auto group = tipus ? tipus->Csoport() : nullptr;
    setRow(kCsoportRow, QStringLiteral("Csoport"), group ? group->Name : QString());
    cells().setCellData(1, kCsoportRow, group ? QVariant::fromValue(TAbstractIdPtr(group)) : QVariant());
    cells().setCellReadOnly(1, kCsoportRow, true);
    setRow(kLeirasRow, QStringLiteral("Leírás"), tipus ? tipus->Leiras : QString());
    cells().setColWidth(1, 300);
    // Rows are written even for an item that isn't a TTipus before this throws, and then the combo
    // index isn't set.
    if (!tipus)
        throw ECoreError(QStringLiteral("Helytelen \"item\" típus -> \"item is  inherited from TTipus\"!"));
    // An index of -1 (no item group, or a group not in the combo) leaves the combo without a
    // choice, which CheckGrid then refuses.
    cbo_Csoportok()->setCurrentIndex(comboIndexOfItemGroup());
}

void TfrmEditTipus::GridToItem()
{
    TfrmEditAbstractItem::GridToItem();
    const auto tipus = ItemAs<TTipus>();
    if (!tipus || cells().rowCount() <= kLeirasRow)
        return;
    tipus->Leiras = value(kLeirasRow);
    tipus->SetCsoport(cells().cellData(1, kCsoportRow).value<TAbstractIdPtr>());
}

bool TfrmEditTipus::CheckGrid()
{
    // The group check runs even when the base check failed, so both problems are reported in one
    // pass.
    bool result = TfrmEditAbstractItem::CheckGrid();
    if (cbo_Csoportok()->currentIndex() < 0) {
        dialogs::service().message({QStringLiteral("Hiba"), QStringLiteral("Nem választott csoportot a típusnak!"),
                                    dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        m_csoport->open();
        result = false;
    }
    return result;
}

bool TfrmEditTipus::SaveItem()
{
    const auto tipus = ItemAs<TTipus>();
    return SaveAfterQuestion(
        DM->stmt(QStringLiteral("qTipusIdo")),
        [&] {
            // Its items take the function of its group: no collector may break.
            const QString problem = gyujto::FunkcioValtozasHiba(
                *DM, gyujto::Erintett::Tipus(tipus->IntId()), DM->stmt(QStringLiteral("qTipusFunkcio")),
                tipus->IntId(), tipus->Csoport() ? tipus->Csoport()->Funkcio : 0);
            if (!problem.isEmpty())
                throw ECoreError(problem);
        },
        [&] {
            return tipus->SaveToDB(DM->stmt(QStringLiteral("iTipusok")), DM->stmt(QStringLiteral("uTipusok")),
                                   DM->stmt(QStringLiteral("qTipusAzon")), true, CurrentUser,
                                   &DM->stmt(QStringLiteral("qTipusIdo")));
        });
}
