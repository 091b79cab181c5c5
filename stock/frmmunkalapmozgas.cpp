/*
 * Adds a work-sheet number to the shared stock movement window: the constructor creates the number
 * field and the barcode check box, and leaving the field runs ed_MunkalapExit, which trims a
 * scanned number with BarkodCut while the box is ticked. CheckMunkalap refuses an empty or too
 * long number before a subclass uses WorkSheetPosition, which turns the trimmed number into an
 * "MLAP" pseudo position.
 */
#include "stock/frmmunkalapmozgas.h"

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/idlist.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/fieldlimit.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// A position code is 16 characters before the box and is stored in 100.
constexpr int kMaxMunkalapLength = 100 - 16;

} // namespace

TfrmMunkalapMozgas::TfrmMunkalapMozgas(QWidget *owner) : TfrmRaktariMozgas(owner)
{
    ed_Munkalap = new QLineEdit(this);
    ed_Munkalap->setObjectName(QStringLiteral("ed_Munkalap"));
    MakeUpperCase(ed_Munkalap);
    SwallowBlanks(ed_Munkalap);
    // The limit is 84 characters (100 - 16), so the number and the position code's other 16
    // characters fit the 100 stored.
    LimitToColumn(ed_Munkalap, kMaxMunkalapLength, QStringLiteral("Munkalap"));
    EnterKeyChain::link(ed_Munkalap, ed_RaktKod);
    OnExit(ed_Munkalap, [this] { ed_MunkalapExit(); });

    cb_Vonalkod = new QCheckBox(QStringLiteral("Bevitel vonalkódolvasóval"), this);
    cb_Vonalkod->setObjectName(QStringLiteral("cb_Vonalkod"));
    cb_Vonalkod->setChecked(true);
}

void TfrmMunkalapMozgas::ed_MunkalapExit()
{
    const QString text = ed_Munkalap->text();
    const QString cut = BarkodCut(text, cb_Vonalkod->isChecked(), BarkodStartPos, BarkodEndPos);
    // The text is written back only when the cut changed it.
    if (cut != text)
        ed_Munkalap->setText(cut);
}

bool TfrmMunkalapMozgas::CheckMunkalap()
{
    if (!CheckText(ed_Munkalap, QStringLiteral("A munkalap nem lehet üres...")))
        return false;
    // Trimmed length is what counts: 84 characters pass, 85 are refused.
    if (TrimText(ed_Munkalap->text()).size() <= kMaxMunkalapLength)
        return true;
    ShowWarning(QStringLiteral("A munkalap száma legfeljebb %1 karakter lehet...").arg(kMaxMunkalapLength));
    ed_Munkalap->setFocus(Qt::OtherFocusReason);
    return false;
}

TRaktariHely TfrmMunkalapMozgas::WorkSheetPosition() const
{
    return TRaktariHely::CreateWorkSheet(QStringLiteral("MLAP"), TrimText(ed_Munkalap->text()));
}
