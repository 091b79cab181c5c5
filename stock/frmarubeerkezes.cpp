/*
 * Builds the goods-receipt entry form on top of TfrmRaktariMozgas and supplies the
 * receipt-specific hooks: movement code, validation, purchase price, document header and the reset
 * after OK. The user fills in the document number, date and supplier, then an order code. Leaving
 * the order code looks the item up by that code and the chosen supplier, fills the item fields and
 * moves on to the price. FSzallitoList feeds the supplier combo and is handed to the partner list
 * window. FNeedRefresh is set whenever a sub-window is opened and is consumed on the next
 * activation, which refills the combos.
 */
#include "stock/frmarubeerkezes.h"

#include "core/beallitasok.h"
#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/mennyiseg.h"
#include "core/mozgas.h"
#include "core/torzselem.h"
#include "masterdata/childwindow.h"
#include "masterdata/frmeditpartnerlist.h"
#include "platform/clock.h"
#include "platform/errordisplay.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/fieldlimit.h"
#include "widgets/idlistadapters.h"
#include "widgets/kavdatepicker.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Ties the caption to its field with setBuddy, so the caption's mnemonic letter moves the focus to
// the field.
QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// The base constructor runs first, so its members (ed_RaktKod, sbtn_Anyagok, ed_Mennyiseg, btn_Ok,
// btnKilep and the lists) already exist when they are used below, and cbo_Raktar comes from its
// CreateKtghCombo.
TfrmAruBeerkezes::TfrmAruBeerkezes(QWidget *owner)
    : TfrmRaktariMozgas(owner),
      FSzallitoList(std::make_shared<TPartnerList>()),
      ed_Bizonylat(lineEdit("ed_Bizonylat", this)),
      dtp_BizDatum(new TKavDatePicker(this)),
      cbo_Ceg(new QComboBox(this)),
      sbtn_Beszallito(new QToolButton(this)),
      ed_RendKod(lineEdit("ed_RendKod", this)),
      ed_NettoEladAr(lineEdit("ed_NettoEladAr", this)),
      ed_BeszAr(lineEdit("ed_BeszAr", this)),
      cbo_Raktar(CreateKtghCombo("cbo_Raktar", true))
{
    setWindowTitle(QStringLiteral("Árubeérkezés"));
    // The partners must be loaded before RefreshCombos fills the supplier combo further down.
    FSzallitoList->LoadFromDB(DM->stmt(QStringLiteral("tPartnerek")));

    // The document number is kept in upper case and without blanks, and it is cut to
    // kDocumentNumberLength so that it fits its column; the order code gets the same treatment
    // with kOrderCodeLength.
    MakeUpperCase(ed_Bizonylat);
    SwallowBlanks(ed_Bizonylat);
    LimitToColumn(ed_Bizonylat, kDocumentNumberLength, QStringLiteral("Bizonylatszám"));
    MakeUpperCase(ed_RendKod);
    SwallowBlanks(ed_RendKod);
    LimitToColumn(ed_RendKod, kOrderCodeLength, QStringLiteral("Rendelési kód"));

    dtp_BizDatum->setObjectName(QStringLiteral("dtp_BizDatum"));
    dtp_BizDatum->SetColor(clBase);
    dtp_BizDatum->SetAlignment(TAlignment::taLeftJustify);
    dtp_BizDatum->DropDownCalendar().TodayLabelCaption = QStringLiteral("Ma:");
    dtp_BizDatum->DropDownCalendar().FirstDayOfWeek = dowMonday;
    // The key travels as an int and is written back, so any change EnterToNextControl makes to it
    // (for example on Enter, moving on to the supplier) reaches the picker.
    connect(dtp_BizDatum, &TKavDatePicker::OnKeyPress, this, [this](QChar &key) {
        int code = key.unicode();
        EnterToNextControl(code, cbo_Ceg);
        key = QChar(code);
    });

    cbo_Ceg->setObjectName(QStringLiteral("cbo_Ceg"));
    // The combo is editable so the user can type a name, but NoInsert keeps typed text from ever
    // becoming an item; cbo_CegExit then insists on an existing name.
    cbo_Ceg->setEditable(true);
    cbo_Ceg->setInsertPolicy(QComboBox::NoInsert);
    LimitToColumn(cbo_Ceg, kNameLength, QStringLiteral("Beszállító"));
    sbtn_Beszallito->setObjectName(QStringLiteral("sbtn_Beszallito"));
    sbtn_Beszallito->setText(QStringLiteral("..."));
    // The "..." button takes no focus, so Tab and Enter skip it; its height is matched to the
    // combo so the two line up on one row.
    sbtn_Beszallito->setFocusPolicy(Qt::NoFocus);
    sbtn_Beszallito->setFixedHeight(cbo_Ceg->sizeHint().height());
    connect(sbtn_Beszallito, &QToolButton::clicked, this, [this] { sbtn_BeszallitoClick(); });
    // The item list window may change the lists, so the next activation of this window refills the
    // combos.
    connect(sbtn_Anyagok, &QToolButton::clicked, this, [this] { FNeedRefresh = true; });

    // The catalogue price is shown only; the purchase price is painted yellow as the field to fill
    // in.
    MakeDisplayField(ed_NettoEladAr);
    QPalette yellow = ed_BeszAr->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    ed_BeszAr->setPalette(yellow);

    auto *fields = new QGridLayout;
    // Appends a caption and its field in the next grid row; when a layout is given, that layout is
    // placed instead, while the field remains the caption's buddy.
    const auto row = [&](const QString &caption, QWidget *field, QLayout *layout = nullptr) {
        const int r = fields->rowCount();
        fields->addWidget(label(caption, field, this), r, 0);
        if (layout)
            fields->addLayout(layout, r, 1);
        else
            fields->addWidget(field, r, 1);
    };
    // Puts a field and its button on one line with no gap; the stretch factor 1 lets only the
    // field grow.
    const auto withButton = [](QWidget *field, QWidget *button) {
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(field, 1);
        line->addWidget(button);
        return line;
    };
    row(QStringLiteral("Bizonylatszám:"), ed_Bizonylat);
    row(QStringLiteral("Bizonylat dátuma:"), dtp_BizDatum);
    row(QStringLiteral("Beszállító:"), cbo_Ceg, withButton(cbo_Ceg, sbtn_Beszallito));
    row(QStringLiteral("Rendelési kód:"), ed_RendKod);
    row(QStringLiteral("Raktári kód:"), ed_RaktKod, withButton(ed_RaktKod, sbtn_Anyagok));
    row(QStringLiteral("Megnevezés:"), ed_Nev);
    row(QStringLiteral("Csoport:"), ed_Csopor);
    row(QStringLiteral("Típus:"), ed_Tipus);
    row(QStringLiteral("Katalógus ár:"), ed_NettoEladAr);
    row(QStringLiteral("Nettó Besz.ár:"), ed_BeszAr);
    row(QStringLiteral("Mennyiség:"), ed_Mennyiseg);
    row(QStringLiteral("Raktár:"), cbo_Raktar);

    QHBoxLayout *buttons = OkExitButtons();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    ed_Bizonylat->setMinimumWidth(300);

    // The name, group, type and catalogue-price fields are left out, so Tab moves only through the
    // fields that are typed into, and then through the buttons.
    QWidget *const order[] = {ed_Bizonylat, dtp_BizDatum, cbo_Ceg, ed_RendKod, ed_RaktKod,
                              ed_BeszAr,    ed_Mennyiseg, cbo_Raktar, btn_Ok, btnKilep};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // The date picker has no link here; its Enter is handled by the key handler above, which goes
    // on to the supplier.
    EnterKeyChain::link(ed_Bizonylat, dtp_BizDatum);
    EnterKeyChain::link(cbo_Ceg, ed_RendKod);
    EnterKeyChain::link(ed_RendKod, ed_RaktKod);
    EnterKeyChain::link(ed_RaktKod, ed_BeszAr);
    EnterKeyChain::link(ed_BeszAr, ed_Mennyiseg);
    EnterKeyChain::link(ed_Mennyiseg, cbo_Raktar);
    EnterKeyChain::link(cbo_Raktar, btn_Ok);

    // Each exit handler runs when its field loses the focus: the supplier check, the lookup by
    // order code, and the number check of the price.
    OnExit(cbo_Ceg, [this] { cbo_CegExit(); });
    OnExit(ed_RendKod, [this] { ed_RendKodExit(); });
    OnExit(ed_BeszAr, [this] { ed_BeszArExit(); });
    OnWindowActivated(this, [this] { FormActivate(); });

    // The combos are filled first so that the default warehouse CegAdatok.DefRaktar can be
    // selected in the warehouse combo; the date starts at today.
    RefreshCombos();
    ComboIdAdapter raktar(cbo_Raktar);
    FAltKtghList.SelectById(raktar, QString::number(CegAdatok.DefRaktar));
    dtp_BizDatum->SetDate(appclock::today());
    FinishConstruction();
    ed_Bizonylat->setFocus(Qt::OtherFocusReason);
}

quint8 TfrmAruBeerkezes::MovementCode() const
{
    return rmkBeerkezes;
}

// ---------------------------------------------------------------------------
// Combo boxes and activation

void TfrmAruBeerkezes::RefreshCombos()
{
    // Suppliers are listed first and partners of type ptMindketto after them, so both kinds can be
    // chosen.
    RefillKeepingChoice(cbo_Ceg, [this](IdCombo &combo) {
        FSzallitoList->FillComboByType(combo, ptSzallito);
        FSzallitoList->FillComboByType(combo, ptMindketto);
    });
    RefillKeepingChoice(cbo_Raktar, [this](IdCombo &combo) { FAltKtghList.FillComboByType(combo, khRaktar); });
}

// The supplier list too; a partner list window opened from here keeps the list it shows.
void TfrmAruBeerkezes::ReloadLists()
{
    // The new list is loaded into a fresh object before the swap. If LoadFromDB throws,
    // FSzallitoList still holds the old list and the combos stay as they were.
    TfrmRaktariMozgas::ReloadLists();
    auto partners = std::make_shared<TPartnerList>();
    partners->LoadFromDB(DM->stmt(QStringLiteral("tPartnerek")));
    FSzallitoList = std::move(partners);
    RefreshCombos();
}

void TfrmAruBeerkezes::FormActivate()
{
    // The flag is cleared only after RefreshCombos returns, so a refill that throws is tried again
    // on the next activation.
    if (!FNeedRefresh)
        return;
    RefreshCombos();
    FNeedRefresh = false;
}

void TfrmAruBeerkezes::sbtn_BeszallitoClick()
{
    runGuarded([this] {
        // The unique_ptr owns the window until ShowChildWindow takes it, so a throw from OpenList
        // deletes it. The flag makes the return to this window refill the supplier combo.
        auto list = std::make_unique<TfrmEditPartnerList>(nullptr);
        list->OpenList(FSzallitoList, cbo_Ceg);
        ShowChildWindow(list.release(), this);
        FNeedRefresh = true;
    });
}

std::shared_ptr<TPartner> TfrmAruBeerkezes::SelectedSupplier() const
{
    // The current item is preferred when its text matches, because names can repeat. For example,
    // with "Kovács" at index 2 and 5 and index 5 current, this returns 5, whereas findText would
    // return 2.
    const QString text = cbo_Ceg->currentText();
    const int current = cbo_Ceg->currentIndex();
    const int index = current >= 0 && cbo_Ceg->itemText(current) == text ? current
                                                                          : cbo_Ceg->findText(text, Qt::MatchExactly);
    return index < 0 ? nullptr : std::dynamic_pointer_cast<TPartner>(ComboItem(cbo_Ceg, index));
}

// Only the name of an offered partner lets the focus go.
void TfrmAruBeerkezes::cbo_CegExit()
{
    // A text matching no item holds the focus in the combo. A matching text also moves the current
    // index to the first item with that name.
    const int index = cbo_Ceg->findText(cbo_Ceg->currentText(), Qt::MatchExactly);
    if (index < 0) {
        cbo_Ceg->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cbo_Ceg->currentIndex() != index)
        cbo_Ceg->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------
// The item

void TfrmAruBeerkezes::ClearItemFields()
{
    // The order code and stock code are left untouched; each caller decides what happens to them.
    ed_Nev->clear();
    ed_Csopor->clear();
    ed_Tipus->clear();
    ed_NettoEladAr->clear();
    ed_BeszAr->clear();
}

// The group is shown only when the item has a type and that type has a group. Prices are shown in
// the locale's format, and the focus goes to the purchase price, the next field to fill.
void TfrmAruBeerkezes::ShowItem(const TTorzsElem &item)
{
    ed_Nev->setText(item.Name);
    const auto &tipus = item.CsopTip;
    ed_Csopor->setText(tipus && tipus->Csoport() ? tipus->Csoport()->Name : QString());
    ed_Tipus->setText(tipus ? tipus->Name : QString());
    ed_NettoEladAr->setText(FloatToStrLocale(item.DefEladar));
    ed_BeszAr->setText(FloatToStrLocale(item.DefBeszar));
    ed_BeszAr->setFocus(Qt::OtherFocusReason);
}

void TfrmAruBeerkezes::ItemShown(const TTorzsElem &item)
{
    // The item's own order code replaces whatever was typed, so the code always matches the item
    // shown.
    ed_RendKod->setText(item.RendKod);
    ShowItem(item);
}

void TfrmAruBeerkezes::ItemNotFound()
{
    // Without an item the order code is cleared too, along with the item fields.
    ed_RendKod->clear();
    ClearItemFields();
}

void TfrmAruBeerkezes::ed_RendKodExit()
{
    const std::shared_ptr<TPartner> supplier = SelectedSupplier();
    // The lookup runs only with a non-empty order code, a chosen supplier and an empty stock code,
    // so a stock code already entered is never overwritten.
    if (TrimText(ed_RendKod->text()).isEmpty() || !supplier || !StockCode().isEmpty())
        return;
    try {
        TTorzsElem item(QStringLiteral("?"), &FPartnerList, &FCsoportList, &FTipusList, &FAfaTipusokList,
                        &FTulajdonsagList);
        if (!item.LoadByRendKod(ed_RendKod->text(), supplier->IntId(), DM->stmt(QStringLiteral("qTorzsRendKodBesz")),
                                DM->stmt(QStringLiteral("qTulajErtekekRaktKod")))) {
            // When nothing is found, the order code is offered as the stock code and the focus
            // moves there, so the user can check or correct it.
            ed_RaktKod->setText(ed_RendKod->text());
            ClearItemFields();
            ed_RaktKod->setFocus(Qt::OtherFocusReason);
            return;
        }
        ed_RaktKod->setText(item.Id);
        ShowItem(item);
    } catch (const std::exception &e) {
        // A failed lookup changes no field; it only shows the error.
        ShowAlert(QStringLiteral("Hiba leírása: ") + errorText(e));
    }
}

void TfrmAruBeerkezes::ed_BeszArExit()
{
    NumberFieldExit(ed_BeszAr);
}

std::optional<double> TfrmAruBeerkezes::Price() const
{
    // Parsed with the locale's decimal separator; text that is not a number gives nullopt.
    return TryStrToFloat(ed_BeszAr->text(), DecimalSeparator());
}

// ---------------------------------------------------------------------------
// OK

bool TfrmAruBeerkezes::ValidateInput()
{
    // Checks run in form order; the first one that fails shows its message and moves the focus,
    // and the later ones are not run.
    if (!CheckText(ed_Bizonylat, QStringLiteral("A bizonylatszám nem lehet üres...")))
        return false;
    // A supplier name that is no entry would record a line without a partner,
    // which the posting window never lists.
    if (TrimText(cbo_Ceg->currentText()).isEmpty() || !SelectedSupplier()) {
        ShowWarning(QStringLiteral("Válasszon beszállítót..."));
        cbo_Ceg->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!CheckText(ed_RendKod, QStringLiteral("A rendelési kód nem lehet üres...")))
        return false;
    if (!CheckText(ed_RaktKod, QStringLiteral("A raktári kód nem lehet üres...")))
        return false;
    // The test !(*price > 0) rejects zero and negative prices, and NaN as well, since any
    // comparison with NaN is false.
    if (const auto price = Price(); !price || !(*price > 0)) {
        ShowWarning(QStringLiteral("Helytelen számformátum..."));
        ed_BeszAr->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!CheckFigure(ed_BeszAr, mennyiseg::EgysegarHiba(*Price())))
        return false;
    if (!CheckQuantity(QStringLiteral("Helytelen számformátum..."), true))
        return false;
    return CheckCombo(cbo_Raktar, QStringLiteral("Válasszon raktárat..."));
}

void TfrmAruBeerkezes::PrepareItem(TTorzsElem &item)
{
    // The entered purchase price becomes the item's default purchase price; text that is not a
    // number gives 0.
    item.DefBeszar = Price().value_or(0);
}

TfrmRaktariMozgas::Document TfrmAruBeerkezes::MovementDocument() const
{
    // The date is taken at midnight, and the document number is trimmed of surrounding blanks.
    return {SelectedSupplier(), QDateTime(dtp_BizDatum->Date(), QTime(0, 0)), TrimText(ed_Bizonylat->text())};
}

void TfrmAruBeerkezes::ResetAfterOk()
{
    // The document number, date, supplier and warehouse are kept, so the next line of the same
    // delivery needs only the order code, stock code, price and quantity.
    ed_RendKod->clear();
    ed_RaktKod->clear();
    ed_BeszAr->clear();
    ed_Mennyiseg->clear();
    ed_RendKod->setFocus(Qt::OtherFocusReason);
}
