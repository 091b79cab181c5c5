/*
 * Helpers the stock windows share: loading the master lists, refilling combos without losing the
 * choice, edit behaviours (capitals, no blanks, read-only display), locale number formatting, the
 * barcode cut, and the four edits of a typed position. PositionFields holds only pointers to edits
 * the window owns, and its methods write into them. SetBox widens the box's length limit when the
 * window fills in a longer box. ItemShown and CheckCollectorBox together keep a collector's box
 * equal to its own code.
 */
#include "stock/stockfields.h"

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/idlist.h"
#include "core/masterdataobjects.h"
#include "core/torzselem.h"
#include "masterdata/tablegridview.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "widgets/fieldlimit.h"
#include "widgets/buttonkeys.h"
#include "widgets/idlistadapters.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QValidator>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// Eats a key press whose text is a single space; every other event goes on to the watched object.
class NoBlankFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->text() == QLatin1String(" "))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

// The edit gets capitals, blank swallowing and the column limit under its label, in that order.
QLineEdit *positionEdit(const char *name, const QString &label, int length, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    MakeUpperCase(edit);
    SwallowBlanks(edit);
    LimitToColumn(edit, length, label);
    // Disabled means "not to be typed": drawn in the button colour with grey text.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Disabled, QPalette::Button));
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Disabled, QPalette::WindowText));
    edit->setPalette(palette);
    return edit;
}

QLabel *buddy(const QString &text, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

} // namespace

void LoadStockLists(TPartnerList &partners, TAltKtghList &ktghs, TCsoportList &csoportok, TTipusList &tipusok,
                    TAfaTipusokList &afaTipusok, TTulajdonsagList &tulajdonsagok)
{
    partners.LoadFromDB(DM->stmt(QStringLiteral("tPartnerek")));
    ktghs.LoadFromDB(DM->stmt(QStringLiteral("tKoltseghelyek")));
    csoportok.LoadFromDB(DM->stmt(QStringLiteral("tCsoportok")));
    tipusok.LoadFromDB(csoportok, DM->stmt(QStringLiteral("tTipusok")));
    afaTipusok.LoadFromDB(DM->stmt(QStringLiteral("tAfaTipusok")));
    tulajdonsagok.LoadFromDB(DM->stmt(QStringLiteral("tTulajdonsagok")));
}

// Read whole into new lists first: a read that fails leaves every list as it was.
void ReloadStockLists(TPartnerList &partners, TAltKtghList &ktghs, TCsoportList &csoportok, TTipusList &tipusok,
                      TAfaTipusokList &afaTipusok, TTulajdonsagList &tulajdonsagok)
{
    TPartnerList newPartners;
    TAltKtghList newKtghs;
    TCsoportList newCsoportok;
    TTipusList newTipusok;
    TAfaTipusokList newAfaTipusok;
    TTulajdonsagList newTulajdonsagok;
    LoadStockLists(newPartners, newKtghs, newCsoportok, newTipusok, newAfaTipusok, newTulajdonsagok);
    partners.TakeEntries(newPartners);
    ktghs.TakeEntries(newKtghs);
    csoportok.TakeEntries(newCsoportok);
    tipusok.TakeEntries(newTipusok);
    afaTipusok.TakeEntries(newAfaTipusok);
    tulajdonsagok.TakeEntries(newTulajdonsagok);
}

void RefillKeepingChoice(QComboBox *combo, const std::function<void(IdCombo &)> &fill)
{
    // The id of the current item is kept as text before clear() drops the entries.
    ComboIdAdapter adapter(combo);
    const TAbstractIdPtr selected = adapter.currentItem();
    const QString id = selected ? selected->GetId() : QString();
    // The blocker silences the combo's signals through the clear, the fill and the reselection,
    // and releases them at the end of the scope.
    const QSignalBlocker quiet(combo);
    combo->clear();
    fill(adapter);
    // Starting with no selection means a vanished id leaves the combo empty rather than on its
    // first entry.
    adapter.setCurrentIndex(-1);
    // The first matching id wins. An empty former id (nothing was selected) skips the search.
    for (int i = 0; !id.isEmpty() && i < adapter.count(); ++i)
        if (const TAbstractIdPtr item = adapter.itemAt(i); item && item->GetId() == id) {
            adapter.setCurrentIndex(i);
            break;
        }
}

void MakeUpperCase(QLineEdit *edit)
{
    // Capitals can be longer than the letters typed ("ß" gives "SS"): the
    // upper-cased text passes the field's check again, and when it is refused
    // the field goes back to its text before the change.
    MeasureInCapitals(edit);
    // before holds the last accepted text and is shared by the slot across calls. It starts as the
    // current text in capitals.
    auto before = std::make_shared<QString>(edit->text().toUpper());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, before](const QString &text) {
        int cursor = edit->cursorPosition();
        const QString upper = ToCapitals(text, cursor);
        if (upper != text) {
            QString checked = upper;
            int pos = cursor;
            // Example: if the validator refuses "ABCSS" (five capitals from four typed letters),
            // the edit goes back to before.
            if (edit->validator() && edit->validator()->validate(checked, pos) == QValidator::Invalid) {
                // The cursor is clamped to the length of before.
                const int back = std::min(edit->cursorPosition(), int(before->size()));
                edit->setText(*before);
                edit->setCursorPosition(back);
                return;
            }
            // setText fires textChanged again, which re-enters this slot with the capitalised
            // text.
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        }
        *before = edit->text();
    });
}

void SwallowBlanks(QWidget *edit)
{
    // The filter is a child of the edit and is deleted with it.
    edit->installEventFilter(new NoBlankFilter(edit));
}

QChar DecimalSeparator()
{
    const QString sep = applocale::locale().decimalPoint();
    // An empty decimal point falls back to '.'.
    return sep.isEmpty() ? QLatin1Char('.') : sep.at(0);
}

QString FormatQuantity(double value)
{
    // asprintf writes '.', which is then swapped for the locale separator. Example: 3.14159 with
    // ',' gives "3,14".
    return QString::asprintf("%1.2f", value).replace(QLatin1Char('.'), DecimalSeparator());
}

QString BarkodCut(const QString &text, bool enabled, int startPos, int count)
{
    // Example: "AB1234567", enabled, startPos 3, count 4. The trimmed length 9 is greater than 4,
    // so mid(2, 4) gives "1234". A startPos below 1 counts as 1, and the cut runs on the untrimmed
    // text.
    if (!enabled || count < 0 || TrimText(text).size() <= count)
        return text;
    return text.mid(std::max(startPos, 1) - 1, count);
}

void MakeDisplayField(QLineEdit *edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setBackgroundRole(QPalette::Button);
    QPalette palette = edit->palette();
    // Base takes the Button colour in all three groups, so the field looks the same whether the
    // window is active or not.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Button));
    edit->setPalette(palette);
}

QPushButton *StockButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    PressOnEnter(b);
    return b;
}

void ShowHiba(const QString &text)
{
    dialogs::service().message(
        {QStringLiteral("Hiba"), text, dialogs::Icon::Critical, dialogs::Ok, dialogs::Ok, dialogs::Ok});
}

// The earlier state is stored so that nested suspensions restore in turn: the inner one puts back
// false, the outer one the original.
UpdatesSuspended::UpdatesSuspended(QWidget *widget) : m_widget(widget), m_was(widget->updatesEnabled())
{
    m_widget->setUpdatesEnabled(false);
}

UpdatesSuspended::~UpdatesSuspended()
{
    m_widget->setUpdatesEnabled(m_was);
}

// ---------------------------------------------------------------------------
// Typed positions

QLineEdit *PositionEdit(PositionPart part, QWidget *parent)
{
    // Doboz falls out of the switch so that every path returns; it alone gets kBoxLength.
    switch (part) {
    case PositionPart::Sor:
        return positionEdit("ed_Sor", QStringLiteral("Sor"), kPositionPartLength, parent);
    case PositionPart::Oszlop:
        return positionEdit("ed_Oszlop", QStringLiteral("Oszlop"), kPositionPartLength, parent);
    case PositionPart::Polc:
        return positionEdit("ed_Polc", QStringLiteral("Polc"), kPositionPartLength, parent);
    case PositionPart::Doboz:
        break;
    }
    return positionEdit("ed_Doboz", QStringLiteral("Doboz"), kBoxLength, parent);
}

void PositionFields::AddTo(QHBoxLayout *line, QWidget *parent) const
{
    line->addWidget(buddy(QStringLiteral("Sor:"), sor, parent));
    line->addWidget(sor);
    line->addWidget(buddy(QStringLiteral("Oszlop:"), oszlop, parent));
    line->addWidget(oszlop);
    line->addWidget(buddy(QStringLiteral("Polc:"), polc, parent));
    line->addWidget(polc);
    line->addWidget(buddy(QStringLiteral("Doboz:"), doboz, parent));
    line->addWidget(doboz);
}

TRaktariHely PositionFields::Position(const std::shared_ptr<TAltKtgh> &ktgh) const
{
    return TRaktariHely(ktgh, TrimText(sor->text()), TrimText(oszlop->text()), TrimText(polc->text()),
                        TrimText(doboz->text()));
}

void PositionFields::SetBox(const QString &text) const
{
    // The limit is for typing: it grows to the filled-in text, so that a
    // key typed into it later is judged against a box that fits.
    delete doboz->validator();
    // Example: a 25-character collector code gets a limit of 25, while a 3-character box keeps
    // kBoxLength (20).
    LimitToColumn(doboz, std::max(kBoxLength, int(text.size())), QStringLiteral("Doboz"));
    doboz->setText(text);
}

void PositionFields::CopyRow(QTableWidget *grid, int gridRow) const
{
    TableGridView view(grid);
    if (gridRow < 1 || gridRow >= view.rowCount() || TrimText(view.cell(0, gridRow)).isEmpty())
        return;
    sor->setText(view.cell(0, gridRow));
    oszlop->setText(view.cell(1, gridRow));
    polc->setText(view.cell(2, gridRow));
    // The box goes through SetBox, so a long stored box widens the limit instead of being refused.
    SetBox(view.cell(3, gridRow));
}

void PositionFields::ItemShown(const TTorzsElem &item) const
{
    ItemShown(item.CsoportFunkcio() == cfEgysegGyujto, item.Id);
}

void PositionFields::ItemShown(bool collector, const QString &code) const
{
    // The box is filled before it is locked. A non-collector gets an empty, enabled box.
    SetBox(collector ? code : QString());
    doboz->setEnabled(!collector);
}

bool PositionFields::CheckCollectorBox(const TTorzsElem &item) const
{
    // The typed box is normalised by TRaktariHely before it is compared with the item code.
    if (item.CsoportFunkcio() != cfEgysegGyujto || TRaktariHely::NormalizeBox(doboz->text()) == item.Id)
        return true;
    ShowWarning(QStringLiteral("A gyüjtő csak a saját kódjával jelölt dobozba kerülhet: a Doboz legyen \"") +
                item.Id + QStringLiteral("\"!"));
    // Putting the code back and locking the box lets the next OK pass this check.
    ItemShown(true, item.Id);
    return false;
}
