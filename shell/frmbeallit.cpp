#include "shell/frmbeallit.h"

#include "core/beallitasok.h"
#include "core/coreerrors.h"
#include "core/datamodule.h"
#include "core/dbrefusal.h"
#include "core/dialoghelpers.h"
#include "core/masterdataobjects.h"
#include "core/masterdatalock.h"
#include "core/useguard.h"
#include "core/usercheck.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialogservice.h"
#include "platform/errordisplay.h"
#include "platform/followups.h"
#include "widgets/entertonextcontrol.h"
#include "widgets/fieldlimit.h"
#include "widgets/idlistadapters.h"
#include "widgets/buttonkeys.h"
#include "widgets/gridtabs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// What a user's save or deletion reads afterwards.
const QString kUsersReload = QStringLiteral("a felhasználók listájának frissítése");

const QStringList &userTypes()
{
    static const QStringList types{QStringLiteral("Administrátor"), QStringLiteral("Lekérdező"),
                                   QStringLiteral("Raktáros")};
    return types;
}

// A text field of a column takes at most the column's length (label: the
// field's name in the warning); a number field takes what is typed.
QLineEdit *lineEdit(QWidget *parent, const char *name, int columnLength = 0, const QString &label = {})
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (columnLength > 0)
        LimitToColumn(edit, columnLength, label);
    return edit;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    PressOnEnter(b);
    return b;
}

// "%8.2f" with the locale's decimal separator.
QString formatArres(double value)
{
    QString text = QString::asprintf("%8.2f", value);
    const QString separator = applocale::locale().decimalPoint();
    if (!separator.isEmpty())
        text.replace(QLatin1Char('.'), separator.at(0));
    return text;
}

QChar decimalSeparator()
{
    const QString separator = applocale::locale().decimalPoint();
    return separator.isEmpty() ? QLatin1Char('.') : separator.at(0);
}

void warnAndFocus(QWidget *field, const QString &message)
{
    ShowWarning(message);
    field->setFocus();
}

// A user action that writes: a refusal of the server (a taken name, a row held
// by another user) is shown in Hungarian, every other error as usual.
// subject: what is being written, as the refusals name it.
void runWriting(dbrefusal::Action action, const std::function<void()> &body,
                const std::function<QString()> &subject = {})
{
    runGuarded([&] {
        try {
            body();
        } catch (const db::Error &e) {
            const QString refusal = dbrefusal::Text(e, action, subject ? subject() : QString());
            if (refusal.isEmpty())
                throw;
            showError(refusal);
        }
    });
}

// Selects the entry whose cost centre has the id; none there leaves the selection as it is.
void selectById(QComboBox *combo, qint32 id)
{
    const QString key = QString::number(id);
    for (int i = 0; i < combo->count(); ++i) {
        const TAbstractIdPtr item = ComboItem(combo, i);
        if (item && item->GetId() == key) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

qint32 selectedId(QComboBox *combo)
{
    const auto item = std::dynamic_pointer_cast<TIntID>(ComboIdAdapter(combo).currentItem());
    return item ? item->IntId() : 0;
}

// The settings row's time stamp, the row locked until the transaction ends;
// nullopt when there is no row.
std::optional<QDateTime> lockSettingsRow()
{
    db::Statement &q = DM->stmt(QStringLiteral("qBeallitIdo"));
    q.close();
    const db::StatementCloser closer(q);
    q.open();
    std::optional<QDateTime> ido;
    if (!q.eof())
        ido = q.field(QStringLiteral("FIDO")).isNull() ? QDateTime() : q.field(QStringLiteral("FIDO")).asDateTime();
    return ido;
}

dialogs::Button ask(const QString &text)
{
    return dialogs::service().message({QStringLiteral("Kérdés"), text, dialogs::Icon::Question,
                                       dialogs::Yes | dialogs::No, dialogs::No, dialogs::No});
}

} // namespace

TfrmBeallit::TfrmBeallit(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::WindowMinimizeButtonHint),
      FBeallitasok(std::make_unique<TBeallitasok>()),
      FKtghList(std::make_unique<TAltKtghList>())
{
    setObjectName(QStringLiteral("frmBeallit"));
    setWindowTitle(QStringLiteral("Beállítások..."));

    PageControlSettings = new QTabWidget(this);
    PageControlSettings->setObjectName(QStringLiteral("PageControlSettings"));
    buildCompanyTab();
    buildDefaultsTab();
    buildUsersTab();
    buildButtonPanel();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControlSettings);
    layout->addWidget(PanelButtons);

    linkEnterChains();

    // FormCreate
    loadSettings();
    loadCostCentres();
    SettingsToControls();
    connectChanges();
    setChanged(false);
    applyAccess();

    connect(PageControlSettings, &QTabWidget::currentChanged, this, &TfrmBeallit::PageControlSettingsChange);
    btnKilep->setFocus();
}

TfrmBeallit::~TfrmBeallit() = default;

void TfrmBeallit::buildCompanyTab()
{
    TabSheetCompany = new QWidget;
    TabSheetCompany->setObjectName(QStringLiteral("TabSheetCompany"));
    auto *form = new QFormLayout(TabSheetCompany);
    // Lengths: the columns of TBEALLIT.
    ed_FCegNev = lineEdit(TabSheetCompany, "ed_FCegNev", 100, QStringLiteral("Cégnév"));
    ed_FCegOrszag = lineEdit(TabSheetCompany, "ed_FCegOrszag", 100, QStringLiteral("Ország"));
    ed_FCegIrsz = lineEdit(TabSheetCompany, "ed_FCegIrsz", 70, QStringLiteral("Irányítószám"));
    ed_FCegTelep = lineEdit(TabSheetCompany, "ed_FCegTelep", 100, QStringLiteral("Település"));
    ed_FCegUtca = lineEdit(TabSheetCompany, "ed_FCegUtca", 100, QStringLiteral("Utca/házszám"));
    ed_FCegTel = lineEdit(TabSheetCompany, "ed_FCegTel", 70, QStringLiteral("Telefon"));
    ed_FCegFax = lineEdit(TabSheetCompany, "ed_FCegFax", 70, QStringLiteral("Fax"));
    ed_FCegEmail = lineEdit(TabSheetCompany, "ed_FCegEmail", 100, QStringLiteral("E-mail"));
    ed_FCegBankSzla = lineEdit(TabSheetCompany, "ed_FCegBankSzla", 100, QStringLiteral("Bankszámla"));
    ed_FCegAdoszam = lineEdit(TabSheetCompany, "ed_FCegAdoszam", 100, QStringLiteral("Adószám"));
    form->addRow(QStringLiteral("Cégnév:"), ed_FCegNev);
    form->addRow(QStringLiteral("Ország:"), ed_FCegOrszag);
    form->addRow(QStringLiteral("Irányítószám:"), ed_FCegIrsz);
    form->addRow(QStringLiteral("Település:"), ed_FCegTelep);
    form->addRow(QStringLiteral("Utca/házszám:"), ed_FCegUtca);
    form->addRow(QStringLiteral("Telefon:"), ed_FCegTel);
    form->addRow(QStringLiteral("Fax:"), ed_FCegFax);
    form->addRow(QStringLiteral("E-mail:"), ed_FCegEmail);
    form->addRow(QStringLiteral("Bankszámla:"), ed_FCegBankSzla);
    form->addRow(QStringLiteral("Adószám:"), ed_FCegAdoszam);
    PageControlSettings->addTab(TabSheetCompany, QStringLiteral("Cégadatok"));
}

void TfrmBeallit::buildDefaultsTab()
{
    TabSheetDefaults = new QWidget;
    TabSheetDefaults->setObjectName(QStringLiteral("TabSheetDefaults"));
    auto *form = new QFormLayout(TabSheetDefaults);
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(TabSheetDefaults);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        return c;
    };
    cbo_Rakt = combo("cbo_Rakt");
    cbo_Ktgh = combo("cbo_Ktgh");
    cbo_Fizmod = combo("cbo_Fizmod");   // no entries: payment methods are not kept yet
    ed_FizHat = lineEdit(TabSheetDefaults, "ed_FizHat");
    memo_Megjegyz = new QPlainTextEdit(TabSheetDefaults);
    memo_Megjegyz->setObjectName(QStringLiteral("memo_Megjegyz"));
    memo_Megjegyz->setTabChangesFocus(true);
    LimitToColumn(memo_Megjegyz, kMaxMegjegyzes, QStringLiteral("Megjegyzés a számlán"));
    ed_Valuta = lineEdit(TabSheetDefaults, "ed_Valuta", 10, QStringLiteral("Valutanem"));
    ed_Arres = lineEdit(TabSheetDefaults, "ed_Arres");
    ed_SzlaPeldany = lineEdit(TabSheetDefaults, "ed_SzlaPeldany");
    ed_Emblema = lineEdit(TabSheetDefaults, "ed_Emblema", 255, QStringLiteral("Embléma"));
    btn_Emblema = button(TabSheetDefaults, "btn_Emblema", QStringLiteral("..."));
    connect(btn_Emblema, &QPushButton::clicked, this, &TfrmBeallit::btn_EmblemaClick);

    auto *emblema = new QHBoxLayout;
    emblema->addWidget(ed_Emblema);
    emblema->addWidget(btn_Emblema);

    form->addRow(QStringLiteral("Raktár:"), cbo_Rakt);
    form->addRow(QStringLiteral("Költséghely:"), cbo_Ktgh);
    form->addRow(QStringLiteral("Fizetési mód:"), cbo_Fizmod);
    form->addRow(QStringLiteral("Fiz. határidő:"), ed_FizHat);
    form->addRow(QStringLiteral("Megjegyzés a számlán:"), memo_Megjegyz);
    form->addRow(QStringLiteral("Valutanem:"), ed_Valuta);
    form->addRow(QStringLiteral("Árrés (%):"), ed_Arres);
    form->addRow(QStringLiteral("Szla. példányszám:"), ed_SzlaPeldany);
    form->addRow(QStringLiteral("Embléma:"), emblema);
    PageControlSettings->addTab(TabSheetDefaults, QStringLiteral("Alapértelmezett értékek"));
}

void TfrmBeallit::buildUsersTab()
{
    TabSheeUsers = new QWidget;
    TabSheeUsers->setObjectName(QStringLiteral("TabSheeUsers"));

    gridUsers = new QTableWidget(0, 1, TabSheeUsers);
    gridUsers->setObjectName(QStringLiteral("gridUsers"));
    gridUsers->setHorizontalHeaderLabels({QStringLiteral("Felhasználónév")});
    gridUsers->setColumnWidth(0, 180);
    gridUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabLeavesGrid(gridUsers);
    gridUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    gridUsers->verticalHeader()->hide();
    connect(gridUsers, &QTableWidget::currentCellChanged, this, [this] { cdsUsersAfterScroll(); });

    ed_User = lineEdit(TabSheeUsers, "ed_User", kUserColumnLength, QStringLiteral("Felhasználónév"));
    cbo_Tipus = new QComboBox(TabSheeUsers);
    cbo_Tipus->setObjectName(QStringLiteral("cbo_Tipus"));
    cbo_Tipus->addItems(userTypes());
    cbo_Tipus->setCurrentIndex(-1);
    ed_Passwd = lineEdit(TabSheeUsers, "ed_Passwd");
    ed_Passwd->setEchoMode(QLineEdit::Password);
    ed_PasswdRe = lineEdit(TabSheeUsers, "ed_PasswdRe");
    ed_PasswdRe->setEchoMode(QLineEdit::Password);
    btn_UserMent = button(TabSheeUsers, "btn_UserMent", QStringLiteral("Felhasználó mentése"));
    btn_UserTorol = button(TabSheeUsers, "btn_UserTorol", QStringLiteral("Felhasználó törlése"));
    connect(btn_UserMent, &QPushButton::clicked, this, [this] {
        runWriting(dbrefusal::Action::Save, [this] { btn_UserMentClick(); },
                   [this] { return ed_User->text().trimmed(); });
    });
    connect(btn_UserTorol, &QPushButton::clicked, this, [this] {
        runWriting(dbrefusal::Action::Delete, [this] { btn_UserTorolClick(); }, [this] { return selectedUser(); });
    });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Felhasználónév:"), ed_User);
    form->addRow(QStringLiteral("Típus:"), cbo_Tipus);
    form->addRow(QStringLiteral("Jelszó:"), ed_Passwd);
    form->addRow(QStringLiteral("Jelszó újra: "), ed_PasswdRe);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_UserMent);
    buttons->addWidget(btn_UserTorol);
    form->addRow(buttons);

    QLabel *usersNote = ReadState::NewNote(TabSheeUsers);
    m_usersState = ReadState(usersNote);
    auto *list = new QVBoxLayout;
    list->addWidget(usersNote);
    list->addWidget(gridUsers);
    auto *layout = new QHBoxLayout(TabSheeUsers);
    layout->addLayout(list);
    layout->addLayout(form);
    PageControlSettings->addTab(TabSheeUsers, QStringLiteral("Felhasználók"));
}

void TfrmBeallit::buildButtonPanel()
{
    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    btnMentes = button(PanelButtons, "btnMentes", QStringLiteral("Mentés"));
    btnMegsem = button(PanelButtons, "btnMegsem", QStringLiteral("Mégsem"));
    btnKilep = button(PanelButtons, "btnKilep", QStringLiteral("Kilép"));
    connect(btnMentes, &QPushButton::clicked, this,
            [this] { runWriting(dbrefusal::Action::Save, [this] { btnMentesClick(); }); });
    connect(btnMegsem, &QPushButton::clicked, this, [this] { runGuarded([this] { btnMegsemClick(); }); });
    connect(btnKilep, &QPushButton::clicked, this, &TfrmBeallit::btnKilepClick);

    auto *layout = new QHBoxLayout(PanelButtons);
    layout->addStretch();
    layout->addWidget(btnMentes);
    layout->addWidget(btnMegsem);
    layout->addWidget(btnKilep);
}

void TfrmBeallit::linkEnterChains()
{
    const QList<QWidget *> company{ed_FCegNev,   ed_FCegOrszag, ed_FCegIrsz,  ed_FCegTelep,    ed_FCegUtca, ed_FCegTel,
                                   ed_FCegFax,   ed_FCegEmail,  ed_FCegBankSzla, ed_FCegAdoszam, btnMentes};
    const QList<QWidget *> defaults{cbo_Rakt, cbo_Ktgh, cbo_Fizmod, ed_FizHat, memo_Megjegyz, btnMentes};
    const QList<QWidget *> users{ed_User, cbo_Tipus, ed_Passwd, ed_PasswdRe, btn_UserMent};
    for (const auto *chain : {&company, &defaults, &users})
        for (qsizetype i = 0; i + 1 < chain->size(); ++i)
            EnterKeyChain::link(chain->at(i), chain->at(i + 1));
}

// GeneralChange: every control of the company and defaults tabs.
void TfrmBeallit::connectChanges()
{
    for (QLineEdit *edit : {ed_FCegNev, ed_FCegOrszag, ed_FCegIrsz, ed_FCegTelep, ed_FCegUtca, ed_FCegTel, ed_FCegFax,
                            ed_FCegEmail, ed_FCegBankSzla, ed_FCegAdoszam, ed_FizHat, ed_Valuta, ed_Arres,
                            ed_SzlaPeldany, ed_Emblema})
        connect(edit, &QLineEdit::textChanged, this, &TfrmBeallit::GeneralChange);
    for (QComboBox *combo : {cbo_Rakt, cbo_Ktgh, cbo_Fizmod})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfrmBeallit::GeneralChange);
    connect(memo_Megjegyz, &QPlainTextEdit::textChanged, this, &TfrmBeallit::GeneralChange);
}

// The users tab is offered in administrator mode to a user of administrator
// type, as the login found it and as the database holds it now.
void TfrmBeallit::applyAccess()
{
    setUsersTabOffered(usercheck::MayManageUsers(AdminMode, CurrentUserType) && UsersRightsProblem().isEmpty());
}

QString TfrmBeallit::UsersRightsProblem() const
{
    try {
        return usercheck::ManageUsersProblem(*DM, AdminMode, CurrentUser);
    } catch (const std::exception &e) {
        return errorText(e);
    }
}

// Before every action of the users tab: a logged-in user who has lost the
// right meanwhile is told so and the tab is taken away.
bool TfrmBeallit::UsersRightsHeld()
{
    const QString problem = usercheck::MayManageUsers(AdminMode, CurrentUserType)
                                ? UsersRightsProblem()
                                : QStringLiteral("A felhasználók kezeléséhez adminisztrátori jog szükséges!");
    if (problem.isEmpty())
        return true;
    ShowWarning(problem);
    setUsersTabOffered(false);
    return false;
}

// Inside the transaction that writes a user: the logged-in user's row is read
// again and locked, so that the right cannot be taken away before the commit.
// While another administrator holds that row the user is told so by name.
QString TfrmBeallit::lockedRightsProblem()
{
    try {
        return usercheck::ManageUsersProblem(*DM, AdminMode, CurrentUser, true);
    } catch (const db::Error &e) {
        if (!dbrefusal::IsLockRefusal(e))
            throw;
        throw ECoreError(QStringLiteral("A bejelentkezett felhasználó (\"%1\") adatait éppen más felhasználó "
                                        "módosítja, ezért a felhasználók most nem módosíthatók. Próbálja újra "
                                        "később.")
                             .arg(CurrentUser));
    }
}

// After the transaction that found the right gone has ended.
bool TfrmBeallit::rightsRefused(const QString &problem)
{
    if (problem.isEmpty())
        return false;
    ShowWarning(problem);
    setUsersTabOffered(false);
    return true;
}

void TfrmBeallit::setUsersTabOffered(bool allowed)
{
    const int index = PageControlSettings->indexOf(TabSheeUsers);
    PageControlSettings->setTabVisible(index, allowed);
    PageControlSettings->setTabEnabled(index, allowed);
    TabSheeUsers->setEnabled(allowed);
}

void TfrmBeallit::showEvent(QShowEvent *event)
{
    applyAccess();
    QDialog::showEvent(event);
}

// Escape works as "Kilép" while that is enabled; with unsaved changes it does nothing.
void TfrmBeallit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (btnKilep->isEnabled() && PanelButtons->isVisible())
            btnKilepClick();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Reads the settings row; a fresh database first receives the defaults.
void TfrmBeallit::loadSettings()
{
    db::Transaction transaction(DM->conDB);
    db::Statement &t = DM->stmt(QStringLiteral("tBeallit"));
    t.close();
    const db::StatementCloser closer(t);
    t.open();
    if (t.eof()) {
        t.close();
        db::Statement &insert = DM->stmt(QStringLiteral("iBeallit"));
        FBeallitasok->SaveToParams(insert, CurrentUser, appclock::now());
        insert.execute();
        t.open();
    }
    if (!t.eof())
        FBeallitasok->LoadFromDataSet(t);
    t.close();
    transaction.commit();
}

// The places as they stand now; keepChoice: the entries chosen stay chosen
// while they are still offered. A read that fails changes nothing.
void TfrmBeallit::reloadCostCentres(bool keepChoice)
{
    const qint32 rakt = keepChoice ? selectedId(cbo_Rakt) : 0;
    const qint32 ktgh = keepChoice ? selectedId(cbo_Ktgh) : 0;
    const QSignalBlocker quietRakt(cbo_Rakt);
    const QSignalBlocker quietKtgh(cbo_Ktgh);
    loadCostCentres();
    selectById(cbo_Rakt, rakt);
    selectById(cbo_Ktgh, ktgh);
}

void TfrmBeallit::loadCostCentres()
{
    ReadListAgain(*FKtghList, [](TAltKtghList &fresh) { fresh.LoadFromDB(DM->stmt(QStringLiteral("tKoltseghelyek"))); });
    cbo_Rakt->clear();
    cbo_Ktgh->clear();
    ComboIdAdapter rakt(cbo_Rakt);
    ComboIdAdapter ktgh(cbo_Ktgh);
    FKtghList->FillComboByType(rakt, khRaktar);
    FKtghList->FillComboByType(ktgh, khKoltseghely);
    cbo_Rakt->setCurrentIndex(-1);
    cbo_Ktgh->setCurrentIndex(-1);
}

void TfrmBeallit::SettingsToControls()
{
    const TBeallitasok &s = *FBeallitasok;
    ed_FCegNev->setText(s.CegNev);
    ed_FCegOrszag->setText(s.CegOrszag);
    ed_FCegIrsz->setText(s.CegIrsz);
    ed_FCegTelep->setText(s.CegTelep);
    ed_FCegUtca->setText(s.CegUtca);
    ed_FCegTel->setText(s.CegTel);
    ed_FCegFax->setText(s.CegFax);
    ed_FCegEmail->setText(s.CegEmail);
    ed_FCegBankSzla->setText(s.CegBankszla);
    ed_FCegAdoszam->setText(s.CegAdoszam);

    // A default that names no entry of the combo box (none yet, or a cost
    // centre deleted since) leaves the selection as it is.
    selectById(cbo_Rakt, s.DefRaktar);
    selectById(cbo_Ktgh, s.DefKtgh);

    ed_FizHat->setText(QString::number(s.DefFizhatarido));
    memo_Megjegyz->setPlainText(s.DefSzamlamegjegyz);
    ed_Valuta->setText(s.DefValutaformat);
    ed_Arres->setText(formatArres(s.DefArres));
    ed_SzlaPeldany->setText(QString::number(s.SzlaPeldany));
    ed_Emblema->setText(s.SzlaEmblema);
}

bool TfrmBeallit::ControlsToSettings(TBeallitasok &target)
{
    // Every field is checked before any is taken over.
    const auto fizHat = TryStrToInt(ed_FizHat->text());
    if (!fizHat) {
        warnAndFocus(ed_FizHat, QStringLiteral("A fizetési határidő nem érvényes egész szám: \"%1\"!")
                                    .arg(ed_FizHat->text()));
        return false;
    }
    const QString megjegyzes = memo_Megjegyz->toPlainText();
    if (const QString problem = ColumnTextProblem(megjegyzes, kMaxMegjegyzes, QStringLiteral("Megjegyzés a számlán"));
        !problem.isEmpty()) {
        warnAndFocus(memo_Megjegyz, problem);
        return false;
    }
    const auto arres = TryStrToFloat(ed_Arres->text(), decimalSeparator());
    if (!arres || !std::isfinite(*arres)) {
        warnAndFocus(ed_Arres, QStringLiteral("Az árrés nem érvényes szám: \"%1\"!").arg(ed_Arres->text().trimmed()));
        return false;
    }
    const auto peldany = TryStrToInt(ed_SzlaPeldany->text());
    if (!peldany) {
        warnAndFocus(ed_SzlaPeldany, QStringLiteral("A számla példányszáma nem érvényes egész szám: \"%1\"!")
                                         .arg(ed_SzlaPeldany->text()));
        return false;
    }
    // A picture's path comes from the file dialog, past the field's own limit.
    if (const QString problem = ColumnTextProblem(ed_Emblema->text(), 255, QStringLiteral("Embléma"));
        !problem.isEmpty()) {
        warnAndFocus(ed_Emblema, problem);
        return false;
    }

    target.CegNev = ed_FCegNev->text();
    target.CegOrszag = ed_FCegOrszag->text();
    target.CegIrsz = ed_FCegIrsz->text();
    target.CegTelep = ed_FCegTelep->text();
    target.CegUtca = ed_FCegUtca->text();
    target.CegTel = ed_FCegTel->text();
    target.CegFax = ed_FCegFax->text();
    target.CegEmail = ed_FCegEmail->text();
    target.CegBankszla = ed_FCegBankSzla->text();
    target.CegAdoszam = ed_FCegAdoszam->text();
    // No selection keeps the stored default.
    if (const qint32 rakt = selectedId(cbo_Rakt))
        target.DefRaktar = rakt;
    if (const qint32 ktgh = selectedId(cbo_Ktgh))
        target.DefKtgh = ktgh;
    target.DefFizhatarido = *fizHat;
    target.DefSzamlamegjegyz = megjegyzes;
    target.DefValutaformat = ed_Valuta->text();
    target.DefArres = *arres;
    target.SzlaPeldany = *peldany;
    target.SzlaEmblema = ed_Emblema->text();
    return true;
}

void TfrmBeallit::setChanged(bool changed)
{
    btnMentes->setEnabled(changed);
    btnMegsem->setEnabled(changed);
    btnKilep->setEnabled(!changed);
}

void TfrmBeallit::GeneralChange()
{
    setChanged(true);
}

// The program-wide copy (CegAdatok) is not reloaded: a new default warehouse
// reaches the stock windows at the next start.
//
// The row is written only over itself as this window loaded it, and a
// changed default only while its place is still of its kind: otherwise
// nothing is written, the user is told, and the window shows what another
// user stored (the whole row reloaded; or the places, keeping what was typed).
void TfrmBeallit::btnMentesClick()
{
    TBeallitasok edited = *FBeallitasok;
    if (!ControlsToSettings(edited))
        return;
    try {
        // The settings row first, then the places it names (core/useguard.h).
        useguard::Run(*DM, [&] {
            const std::optional<QDateTime> stored = lockSettingsRow();
            if (stored)
                CheckRowUnchanged(stored, FBeallitasok->Ido);
            db::Statement &update = DM->stmt(QStringLiteral("uBeallit"));
            const QDateTime now = appclock::now();
            edited.SaveToParams(update, CurrentUser, now);
            if (update.execute() == 0) {
                // The row has gone meanwhile: write it again rather than lose the save.
                db::Statement &insert = DM->stmt(QStringLiteral("iBeallit"));
                edited.SaveToParams(insert, CurrentUser, now);
                insert.execute();
            }
            // Read after the row is written: a guarded retype of the place
            // committed before this write is seen, one in flight makes the save
            // run again, one begun after it sees this save (core/useguard.h).
            RefuseStaleDefault(edited.DefRaktar, FBeallitasok->DefRaktar, khRaktar);
            RefuseStaleDefault(edited.DefKtgh, FBeallitasok->DefKtgh, khKoltseghely);
            edited.Ido = lockSettingsRow().value_or(QDateTime());
        });
    } catch (const EStaleChoiceError &e) {   // rolled back
        showError(e.message());
        reloadCostCentres(true);
        return;
    } catch (const EStaleRowError &e) {
        showError(e.message());
        loadSettings();
        reloadCostCentres(false);
        SettingsToControls();
        setChanged(false);
        return;
    }
    *FBeallitasok = edited;
    setChanged(false);
}

// A default place chosen in this window (not the one loaded) must still be of
// the kind its combo box offered it as.
void TfrmBeallit::RefuseStaleDefault(qint32 chosen, qint32 loaded, quint8 kind)
{
    if (chosen == 0 || chosen == loaded)
        return;
    const auto ktgh = FKtghList->FindItem(QString::number(chosen));
    if (!ktgh)
        return;
    if (const QString problem = ktgh->KindProblem(DM->stmt(QStringLiteral("qKtghTipusZarolt")), kind);
        !problem.isEmpty())
        throw EStaleChoiceError(problem + QStringLiteral(" A beállítások nem lettek mentve; a lista újratöltődik."));
}

void TfrmBeallit::btnMegsemClick()
{
    SettingsToControls();
    setChanged(false);
}

void TfrmBeallit::btnKilepClick()
{
    accept();
}

void TfrmBeallit::btn_EmblemaClick()
{
    dialogs::FileRequest request;
    request.filter = QStringLiteral("Windows Bitmap (*.bmp);;JPEG file (*.jpg)");
    request.defaultSuffix = QStringLiteral("bmp");
    const QString path = dialogs::service().openFileName(request);
    if (!path.isEmpty())
        ed_Emblema->setText(path);
}

void TfrmBeallit::PageControlSettingsChange(int index)
{
    const bool users = PageControlSettings->widget(index) == TabSheeUsers;
    PanelButtons->setVisible(!users);
    if (users && UsersRightsHeld())
        runGuarded([this] { reloadUsers(); });
}

// The user list holds names and types only: stored passwords never reach the window.
void TfrmBeallit::reloadUsers()
{
    readUsers(QString());
    cdsUsersAfterScroll();
}

void TfrmBeallit::readUsers(const QString &keep)
{
    m_usersState.Run([this, &keep] {
        const std::vector<usercheck::UserRow> users = usercheck::LoadUsers(*DM);
        const QSignalBlocker block(gridUsers);
        gridUsers->setRowCount(0);
        int current = users.empty() ? -1 : 0;
        for (int row = 0; row < int(users.size()); ++row) {
            auto *item = new QTableWidgetItem(users[size_t(row)].userId);
            item->setData(Qt::UserRole, users[size_t(row)].userType);
            item->setData(kIdoRole, users[size_t(row)].ido);
            gridUsers->insertRow(row);
            gridUsers->setItem(row, 0, item);
            if (!keep.isEmpty() && users[size_t(row)].userId == keep)
                current = row;
        }
        if (current >= 0)
            gridUsers->setCurrentCell(current, 0);
    });
}

const QTableWidgetItem *TfrmBeallit::userItem(const QString &userId) const
{
    for (int row = 0; row < gridUsers->rowCount(); ++row)
        if (const QTableWidgetItem *item = gridUsers->item(row, 0); item && item->text() == userId)
            return item;
    return nullptr;
}

std::optional<QDateTime> TfrmBeallit::shownIdo(const QString &userId) const
{
    const QTableWidgetItem *item = userItem(userId);
    return item ? std::optional<QDateTime>(item->data(kIdoRole).toDateTime()) : std::nullopt;
}

void TfrmBeallit::selectUserRow(const QString &userId)
{
    if (const QTableWidgetItem *item = userItem(userId))
        gridUsers->setCurrentCell(item->row(), 0);
}

QString TfrmBeallit::selectedUser() const
{
    const QTableWidgetItem *item = gridUsers->currentRow() >= 0 ? gridUsers->item(gridUsers->currentRow(), 0) : nullptr;
    return item ? item->text() : QString();
}

void TfrmBeallit::cdsUsersAfterScroll()
{
    const int row = gridUsers->currentRow();
    const QTableWidgetItem *item = row >= 0 ? gridUsers->item(row, 0) : nullptr;
    ed_User->setText(item ? item->text() : QString());
    cbo_Tipus->setCurrentIndex(item ? cbo_Tipus->findText(item->data(Qt::UserRole).toString(), Qt::MatchExactly) : -1);
    ed_Passwd->clear();
    ed_PasswdRe->clear();
}

void TfrmBeallit::btn_UserMentClick()
{
    if (!usercheck::MayManageUsers(AdminMode, CurrentUserType))
        return;
    if (!UsersRightsHeld())
        return;
    if (ed_Passwd->text() != ed_PasswdRe->text()) {
        dialogs::service().message({QStringLiteral("Figyelmeztetés"), QStringLiteral("A jelszó hitelesítés hibás!"),
                                    dialogs::Icon::Information, dialogs::Ok, dialogs::Ok, dialogs::Ok});
        return;
    }
    const QString userId = ed_User->text().trimmed();
    if (userId.isEmpty()) {
        warnAndFocus(ed_User, QStringLiteral("Adja meg a felhasználónevet!"));
        return;
    }
    // A grid a read failed to bring up to date is read first: the save
    // compares the user's row with the one the grid shows.
    m_usersState.EnsureCurrent([this, &userId] { readUsers(userId); });
    bool saved = false;
    try {
        saved = saveUser(userId);
    } catch (const EStaleRowError &e) {   // rolled back: the tab shows the user as stored now
        showError(e.message());
        reloadUsers();
        selectUserRow(userId);
        return;
    }
    if (saved)
        m_usersState.MarkStale();   // until the users are read again
    ActionFollowUps(saved).runShown(kUsersReload, [this] { reloadUsers(); });
}

// Stores a typed password as its hash; both password fields left empty on an
// existing user keep the stored value as it is, and so does no type chosen
// (the initial user's "Administrator" is none of the entries and must not be
// blanked by a save that only changes the password). A user is written only
// over its row as the tab shows it (EStaleRowError otherwise, nothing written).
// True when the user was written.
bool TfrmBeallit::saveUser(const QString &userId)
{
    const std::optional<QDateTime> shown = shownIdo(userId);
    db::Statement &exist = DM->stmt(QStringLiteral("qUserExist"));
    exist.close();
    const db::StatementCloser closer(exist);
    exist.param(QStringLiteral("USERID")).setAsString(userId);
    exist.open();
    // The server pads with blanks when it compares; the name must match exactly.
    const bool exists = !exist.eof() && exist.field(QStringLiteral("FUSERID")).asString() == userId;
    const QString storedPassword = exists ? exist.field(QStringLiteral("FPASSWORD")).asString() : QString();
    const QString storedTipus = exists ? exist.field(QStringLiteral("FTIPUS")).asString() : QString();
    exist.close();

    const bool keepPassword = exists && ed_Passwd->text().isEmpty() && ed_PasswdRe->text().isEmpty();
    const QString tipus = cbo_Tipus->currentIndex() >= 0 ? cbo_Tipus->currentText() : storedTipus;
    const auto typeProblem = [&] { return usercheck::TypeChangeProblem(usercheck::LoadUsers(*DM), userId, tipus); };
    if (const QString problem = typeProblem(); !problem.isEmpty()) {
        warnAndFocus(cbo_Tipus, problem);
        return false;
    }
    if (exists && ask(QStringLiteral("Felülírja a(z) \"%1\" beállításait?").arg(userId)) != dialogs::Yes)
        return false;

    const QString password = keepPassword ? storedPassword : usercheck::PasswordToStore(ed_Passwd->text());
    QString rightsProblem, problem;
    {   // A refusal is told once the transaction has ended.
        db::Transaction transaction(DM->conDB, MasterDataLockTimeout());
        rightsProblem = lockedRightsProblem();
        if (rightsProblem.isEmpty())
            problem = typeProblem();   // another window may have been quicker
        if (rightsProblem.isEmpty() && problem.isEmpty()) {
            usercheck::LockUnchangedUser(*DM, userId, shown);
            db::Statement &write = DM->stmt(exists ? QStringLiteral("uUser") : QStringLiteral("iUser"));
            write.param(QStringLiteral("USERID")).setAsString(userId);
            write.param(QStringLiteral("PASSWORD")).setAsString(password);
            write.param(QStringLiteral("TIPUS")).setAsString(tipus);
            write.param(QStringLiteral("USER")).setAsString(CurrentUser);
            write.param(QStringLiteral("IDO")).setAsDateTime(appclock::now());
            write.execute();
            transaction.commit();
            return true;
        }
    }
    if (!rightsRefused(rightsProblem))
        warnAndFocus(cbo_Tipus, problem);
    return false;
}

// Deletes the user of the selected row, whatever the name field holds. The
// logged-in user and the last user of administrator type stay.
void TfrmBeallit::btn_UserTorolClick()
{
    if (!usercheck::MayManageUsers(AdminMode, CurrentUserType))
        return;
    const QString userId = selectedUser();
    if (userId.isEmpty())
        return;
    // A grid a read failed to bring up to date is read first; a user no
    // longer listed there is not deleted.
    if (!m_usersState.Current()) {
        m_usersState.EnsureCurrent([this, &userId] { readUsers(userId); });
        if (!userItem(userId)) {
            cdsUsersAfterScroll();
            return;
        }
    }
    const auto deleteProblem = [&] { return usercheck::DeleteUserProblem(usercheck::LoadUsers(*DM), userId, CurrentUser); };
    if (const QString problem = deleteProblem(); !problem.isEmpty()) {
        ShowWarning(problem);
        return;
    }
    if (!UsersRightsHeld())
        return;
    if (ask(QStringLiteral("Törli a(z) \"%1\" beállításait?").arg(userId)) != dialogs::Yes)
        return;
    QString problem, rightsProblem;
    {   // A refusal is told once the transaction has ended.
        db::Transaction transaction(DM->conDB, MasterDataLockTimeout());
        problem = deleteProblem();   // another window may have been quicker
        if (problem.isEmpty())
            rightsProblem = lockedRightsProblem();
        if (problem.isEmpty() && rightsProblem.isEmpty()) {
            db::Statement &del = DM->stmt(QStringLiteral("dUser"));
            del.param(QStringLiteral("USERID")).setAsString(userId);
            del.execute();
            transaction.commit();
        }
    }
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return;
    }
    if (rightsRefused(rightsProblem))
        return;
    m_usersState.MarkStale();   // until the users are read again
    ActionFollowUps(true).runShown(kUsersReload, [this] { reloadUsers(); });
}
