#include "stock/frmnyitokonyvel.h"

#include "core/datamodule.h"
#include "core/dialoghelpers.h"
#include "core/keszlet.h"
#include "core/leltar.h"
#include "core/mozgas.h"
#include "core/raktarihely.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "platform/followups.h"
#include "platform/waitcursor.h"
#include "stock/stockfields.h"
#include "widgets/gridtabs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

constexpr int kColumnWidth = 100;

// At most this many failed lines are named one by one in the closing message.
constexpr int kNamedFailures = 10;

// The closing message of a run that left lines unposted: how many were
// posted, how many were not, and why (the first few by name).
QString PartialPostingText(int posted, const QStringList &failures)
{
    QString text = QStringLiteral("A könyvelés nem teljes: %1 tétel lekönyvelve, %2 tétel nem könyvelhető:")
                       .arg(posted)
                       .arg(failures.size());
    for (int i = 0; i < failures.size() && i < kNamedFailures; ++i)
        text += QLatin1Char('\n') + failures.at(i);
    if (failures.size() > kNamedFailures)
        text += QStringLiteral("\n... és további %1 tétel.").arg(failures.size() - kNamedFailures);
    return text;
}

// A field's text as the list shows it: numbers with the locale's decimal
// separator, times in the locale's short form.
QString DisplayText(const db::Field &field)
{
    if (field.isNull())
        return QString();
    switch (field.type()) {
    case db::FieldType::Float: {
        return field.asString().replace(QLatin1Char('.'), DecimalSeparator());
    }
    case db::FieldType::Timestamp:
        return applocale::dateTimeText(field.asDateTime());
    case db::FieldType::Date:
        return applocale::locale().toString(field.asDateTime().date(), QLocale::ShortFormat);
    default:
        return field.asString();
    }
}

} // namespace

TfrmNyitoKonyvel::TfrmNyitoKonyvel(QWidget *owner) : QWidget(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Nyitó készlet könyvelése "));

    LoadStockLists(FPartnerList, FAltKtghList, FCsoportList, FTipusList, FAfaTipusokList, FTulajdonsagList);

    DBGrid = new QTableWidget(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabLeavesGrid(DBGrid);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(DBGrid, &QTableWidget::cellDoubleClicked, this, [this] { DBGridDblClick(); });

    btn_Lezar = StockButton("btn_Lezar", QStringLiteral("Mozgások Lezárása"), this);
    btn_Konyvel = StockButton("btn_Konyvel", QStringLiteral("Összes könyvel"), this);
    btn_Frissit = StockButton("btn_Frissit", QStringLiteral("Frissít"), this);
    btn_Bezar = StockButton("btn_Bezar", QStringLiteral("Bezár"), this);
    btn_Konyvel->setEnabled(false);
    connect(btn_Lezar, &QPushButton::clicked, this, [this] { btn_LezarClick(); });
    connect(btn_Konyvel, &QPushButton::clicked, this, [this] { btn_KonyvelClick(); });
    connect(btn_Frissit, &QPushButton::clicked, this, [this] { btn_FrissitClick(); });
    connect(btn_Bezar, &QPushButton::clicked, this, [this] { btn_BezarClick(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_Konyvel);
    buttons->addWidget(btn_Frissit);
    buttons->addWidget(btn_Bezar);
    QLabel *note = ReadState::NewNote(this);
    m_readState = ReadState(note);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(DBGrid, 1);
    layout->addWidget(btn_Lezar);
    layout->addLayout(buttons);
    resize(647, 394);
}

// ---------------------------------------------------------------------------
// Activation: a refresh each time the window becomes the active one among the
// others (not when the program comes back from a message box of its own).

void TfrmNyitoKonyvel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_activeChild = true;
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && frame->mdiArea()) {
        connect(frame->mdiArea(), &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow *active) {
            if (!active)
                return;   // the program itself lost the focus
            const bool nowActive = active == frame;
            if (nowActive && !m_activeChild)
                FormActivate();
            m_activeChild = nowActive;
        });
    }
    FormActivate();
}

void TfrmNyitoKonyvel::FormActivate()
{
    runGuarded([this] { Refresh(); });
    DBGrid->viewport()->update();
    DBGrid->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------
// The list

void TfrmNyitoKonyvel::btn_FrissitClick()
{
    runGuarded([this] { Refresh(); });
}

// The lines are read whole before the grid changes: a read that fails leaves
// the list as it was, marked as not current, and "Összes könyvel" off until
// "Mozgások Lezárása" has read it again.
void TfrmNyitoKonyvel::Refresh()
{
    WaitCursor wait;
    btn_Konyvel->setEnabled(false);
    QStringList titles;
    std::vector<QStringList> rows;
    std::vector<Line> lines;
    m_readState.Run([&] {
        db::Statement &query = DM->stmt(QStringLiteral("qAnyagMozgasNyito"));
        query.close();
        engine::StatementCloser closer(query);
        query.param(QStringLiteral("KONYVELVE")).setAsInteger(0);
        query.param(QStringLiteral("MOZGASKOD")).setAsInteger(rmkNyito);
        query.open();
        const QStringList names = query.fieldNames();
        for (const QString &name : names)
            titles << query.fieldTitle(name);
        for (; !query.eof(); query.next()) {
            QStringList texts;
            for (int col = 0; col < names.size(); ++col)
                texts << DisplayText(query.field(col));
            rows.push_back(texts);
            lines.push_back({query.field(QStringLiteral("FAZONOSITO")).asInteger(),
                             query.field(QStringLiteral("RAKTARIKOD")).asString(),
                             query.field(QStringLiteral("FKTGH_RE")).asString()});
        }
    });

    UpdatesSuspended suspended(DBGrid);
    DBGrid->setRowCount(0);
    DBGrid->setColumnCount(int(titles.size()));
    for (int col = 0; col < titles.size(); ++col) {
        DBGrid->setHorizontalHeaderItem(col, new QTableWidgetItem(titles.at(col)));
        DBGrid->setColumnWidth(col, kColumnWidth);
    }
    for (const QStringList &texts : rows) {
        const int row = DBGrid->rowCount();
        DBGrid->insertRow(row);
        for (int col = 0; col < texts.size(); ++col)
            DBGrid->setItem(row, col, new QTableWidgetItem(texts.at(col)));
    }
    m_lines = std::move(lines);
    if (!m_lines.empty())
        DBGrid->setCurrentCell(0, 0);
}

// ---------------------------------------------------------------------------
// "Mozgások Lezárása"

void TfrmNyitoKonyvel::btn_LezarClick()
{
    runGuarded([this] { CheckCompleteness(); });
}

void TfrmNyitoKonyvel::CheckCompleteness()
{
    Refresh();
    TLeltarList leltar;
    leltar.LoadFromKeszlet();
    {
        UpdatesSuspended suspended(DBGrid);
        for (const Line &line : m_lines) {
            const QString ktgh = line.ktghRe.trimmed();
            const QString kod = line.raktKod.trimmed();
            for (int i = leltar.Count() - 1; i >= 0; --i) {
                const auto entry = leltar.Items(i);
                if (entry->Ktgh == ktgh && entry->Anyagkod == kod)
                    leltar.Delete(i);
            }
        }
    }
    if (leltar.Count() > 0) {
        const auto first = leltar.Items(0);
        const TRaktariHely hely = TRaktariHely::CreateFromCode(first->Ktgh, FAltKtghList);
        ShowWarning(QStringLiteral("A leltári lista nem teljes! Nyugvó készlet -> Hely:") + hely.GetText() +
                    QStringLiteral(" tételkód:") + first->Anyagkod);
    }
    btn_Konyvel->setEnabled(true);
}

// ---------------------------------------------------------------------------
// "Összes könyvel"

void TfrmNyitoKonyvel::btn_KonyvelClick()
{
    runGuarded([this] { PostAll(); });
}

// Every listed line is tried, each in a transaction of its own; a line that
// cannot be read or posted (gone, posted meanwhile, no longer a master item,
// refused by the engine) is rolled back, skipped and named in the one message
// that closes the run.
void TfrmNyitoKonyvel::PostAll()
{
    int posted = 0;
    QStringList failures;
    bool connectionLost = false;
    {
        WaitCursor wait;
        UpdatesSuspended suspended(DBGrid);
        const std::vector<Line> lines = m_lines;
        for (const Line &line : lines) {
            // Once the connection has gone the remaining lines wait for the
            // next action, which attaches again.
            const QString failure =
                connectionLost ? QStringLiteral("nem könyvelve, mert megszakadt a kapcsolat az adatbázissal.")
                               : PostLine(line, connectionLost);
            if (failure.isEmpty())
                ++posted;
            else
                failures << QStringLiteral("%1 [azonosító: %2]: %3")
                                .arg(line.raktKod.trimmed(), QString::number(line.azonosito), failure);
        }
    }
    if (std::exchange(m_staleLists, false))
        runGuarded([this] {
            ReloadStockLists(FPartnerList, FAltKtghList, FCsoportList, FTipusList, FAfaTipusokList, FTulajdonsagList);
        });
    if (failures.isEmpty())
        ShowWarning(QStringLiteral("A könyvelés megtörtént!"));
    else
        ShowHiba(PartialPostingText(posted, failures));
    if (connectionLost) {   // the list is read again once the next action attaches
        m_readState.MarkStale();
        btn_Konyvel->setEnabled(false);
    } else {
        RefreshAfter(posted > 0);
    }
    DBGrid->setFocus(Qt::OtherFocusReason);
}

void TfrmNyitoKonyvel::RefreshAfter(bool saved)
{
    if (saved)
        m_readState.MarkStale();   // until the list is read again
    const QString failure = FollowUpFailure(saved, QStringLiteral("a lista frissítése"), [this] { Refresh(); });
    if (!failure.isEmpty())
        ShowHiba(failure);
}

QString TfrmNyitoKonyvel::PostLine(const Line &line, bool &connectionLost)
{
    QString failure;
    try {
        // Run again from the start when other clients were in the way
        // (RunMovementTransaction); rolled back on any failure.
        engine::RunMovementTransaction(DM->conDB, [&] {
            const TRaktariHely hely = TRaktariHely::CreateFromCode(line.ktghRe, FAltKtghList);
            auto item = std::make_shared<TTorzsElem>(line.raktKod, &FPartnerList, &FCsoportList, &FTipusList,
                                                     &FAfaTipusokList, &FTulajdonsagList);
            if (!item->LoadFromDB(DM->stmt(QStringLiteral("qTorzsRaktKod")),
                                  DM->stmt(QStringLiteral("qTulajErtekekRaktKod")))) {
                failure = QStringLiteral("Nem létező raktári kód:") + line.raktKod + QStringLiteral("!");
                return;   // nothing written: the empty commit changes nothing
            }
            auto movement = TRaktariAnyagMozgasAkcio::CreateFromDB(rmkNyito, line.azonosito, &FPartnerList,
                                                                   &FCsoportList, &FTipusList, FAltKtghList,
                                                                   &FAfaTipusokList, &FTulajdonsagList);
            if (movement->Anyag && movement->Anyag->CsoportFunkcio() == cfEgysegGyujto)
                movement->Anyag->LoadGyujto(DM->stmt(QStringLiteral("qRaktGyujtoRaktkod")),
                                            DM->stmt(QStringLiteral("qTorzsRaktKod")),
                                            DM->stmt(QStringLiteral("qTulajErtekekRaktKod")));
            // The stock row first, then the line, as every posting takes them.
            movement->TakeTarget(hely, CurrentUser);
            movement->SetKonyvelve();
            TMozgasokArray ids;
            movement->Run(DM->stmt(QStringLiteral("qRaktGyujtoRaktkod")), DM->stmt(QStringLiteral("qTorzsRaktKod")),
                          DM->stmt(QStringLiteral("qTulajErtekekRaktKod")), CurrentUser, false, 1, ids);
        });
        return failure;
    } catch (const db::Error &e) {
        connectionLost = e.connectionLost();
        return e.message();   // rolled back as the transaction went out of scope
    } catch (const EStaleChoiceError &e) {   // the places are read again once the run ends
        m_staleLists = true;
        return e.message();
    } catch (const std::exception &e) {
        return errorText(e);
    }
}

// ---------------------------------------------------------------------------
// Deleting a line (double click)

void TfrmNyitoKonyvel::DBGridDblClick()
{
    runGuarded([this] { DeleteCurrent(); });
}

void TfrmNyitoKonyvel::DeleteCurrent()
{
    const int row = DBGrid->currentRow();
    if (row < 0 || row >= int(m_lines.size()))
        return;
    const Line line = m_lines.at(size_t(row));
    const dialogs::Button answer = dialogs::service().message(
        {QStringLiteral("Figyelem"),
         QStringLiteral("Törli a kijelölt nyitó tételt: ") + line.raktKod.trimmed() + QStringLiteral("?"),
         dialogs::Icon::Question, dialogs::Yes | dialogs::No, dialogs::No, dialogs::No});
    if (answer != dialogs::Yes)
        return;

    QString failure;
    {
        WaitCursor wait;
        db::Transaction transaction(DM->conDB);
        try {
            TRaktariAnyagMozgasAkcio::DeleteUnposted(line.azonosito);
            transaction.commit();
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
    }   // rolled back unless committed, before any dialog
    if (failure.isEmpty())
        ShowWarning(QStringLiteral("A törlés sikerült!!!!"));
    else
        ShowHiba(failure);
    RefreshAfter(failure.isEmpty());
}

void TfrmNyitoKonyvel::btn_BezarClick()
{
    close();
}
