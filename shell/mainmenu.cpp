/*
 * Describes the main menu as data. mainMenuTable returns each menu's caption and its commands;
 * each command carries a handler name, a caption, a bound shortcut, an open mode and a window
 * factory. Small helpers build the common kinds of entry. The main window turns each entry into an
 * action. An entry with no factory is disabled unless its mode is Quit, so an empty factory leaves
 * the item visible but unusable.
 */
#include "shell/mainmenu.h"

#include "shell/frmbeallit.h"
#include "shell/frmnevjegy.h"
#include "masterdata/frmeditafatipuslist.h"
#include "masterdata/frmeditcsoportlist.h"
#include "masterdata/frmeditktghlist.h"
#include "masterdata/frmeditpartnerlist.h"
#include "masterdata/frmedittipuslist.h"
#include "masterdata/frmedittulajdonsaglist.h"
#include "queries/frmanyagmozgasquery.h"
#include "queries/frmkeszletquery.h"
#include "queries/frmmunkalapanyagquery.h"
#include "masterdata/frmtorzstetelek.h"
#include "stock/frmleltarinyito.h"
#include "stock/frmnyitokonyvel.h"
#include "stock/frmkiadasmunkalapra.h"
#include "stock/frmleltarhiany.h"
#include "stock/frmleltartobblet.h"
#include "stock/frmarubeerkezes.h"
#include "stock/frmarubeerkkonyvel.h"
#include "stock/frmathelyezesrakthelykozott.h"
#include "stock/frmselejtezes.h"
#include "stock/frmvisszavetmunkalaprol.h"

// Windows of the other menu commands are added here as they are built; until
// then their items stay in the menu, disabled.
//
// Shortcuts: Qt fires nothing for a shortcut that two enabled actions share,
// so a shortcut goes to the first item that carries it: Ctrl+H to
// "Áthelyezés költség&helyek között" (not "Leltár&hiány", whose row still
// shows it), Ctrl+B to "Áru &beérkezés" (a menu title carries no shortcut in Qt).

namespace {

// The factory news a Window with the owner as its parent, so Window needs a constructor taking a
// QWidget pointer.
template <class Window>
WindowFactory make()
{
    return [](QWidget *owner) -> QWidget * { return new Window(owner); };
}

// A separator is recognised only by its "-" caption; with no handler and no factory, the main
// window adds a menu separator instead of an action.
MenuCommand separator()
{
    return {QString(), QStringLiteral("-"), {}, OpenMode::Child, {}};
}

// Handler names are plain ASCII and are read as Latin-1, while captions contain accented letters
// and are read as UTF-8. Leaving out the factory gives a disabled item.
MenuCommand child(const char *handler, const char *caption, QKeySequence shortcut = {},
                  WindowFactory create = {})
{
    return {QString::fromLatin1(handler), QString::fromUtf8(caption), shortcut, OpenMode::Child,
            std::move(create)};
}

QKeySequence keys(const char *text)
{
    // The text is parsed in QKeySequence's portable format, such as "Ctrl+Alt+C".
    return QKeySequence(QString::fromLatin1(text));
}

// An item whose key only shows in its row.
MenuCommand showingKey(MenuCommand command, const char *key)
{
    // Only the shown key is set; the bound shortcut keeps whatever the command had, empty when
    // built by child without a key, so the key is never bound twice.
    command.shownShortcut = keys(key);
    return command;
}

} // namespace

QString MenuCommand::rowText() const
{
    // Qt menus show the text after a tab in the shortcut column, so a shown-only key lines up with
    // real shortcuts, e.g. "Leltár&hiány" followed by a tab and "Ctrl+H".
    if (shownShortcut.isEmpty())
        return caption;
    // NativeText renders the key in the platform's own notation, as real shortcuts are rendered.
    return caption + QLatin1Char('\t') + shownShortcut.toString(QKeySequence::NativeText);
}

std::vector<MenuDef> mainMenuTable()
{
    std::vector<MenuDef> menus;

    // Settings and the about box open as modal dialogs. Kilép has no factory, yet it stays enabled
    // because its mode is Quit.
    menus.push_back({QStringLiteral("Rend&szer"),
                     {
                         {QStringLiteral("Belltsok1Click"), QStringLiteral("&Beállítások"), QKeySequence(Qt::Key_F12),
                          OpenMode::Modal, make<TfrmBeallit>()},
                         separator(),
                         {QStringLiteral("Nvjegy1Click"), QStringLiteral("&Névjegy"), keys("Ctrl+N"), OpenMode::Modal,
                          make<TfrmNevjegy>()},
                         separator(),
                         {QStringLiteral("mnuKilepClick"), QStringLiteral("&Kilép"), {}, OpenMode::Quit, {}},
                     }});

    // Every list window here takes NewListWindow for its type as the factory, in place of make;
    // only the Tözs entry uses make.
    menus.push_back({QStringLiteral("&Alapok"),
                     {
                         child("Tpusok1Click", "&Csoportok", keys("Ctrl+Alt+C"), NewListWindow<TfrmEditCsoportList>),
                         child("Csoporttpusok1Click", "Csoport típusok", {}, NewListWindow<TfrmEditTipusList>),
                         separator(),
                         child("fakulcsok1Click", "ÁF&A-kulcsok", keys("Ctrl+Alt+A"), NewListWindow<TfrmEditAfaTipusList>),
                         separator(),
                         child("Raktrak2Click", "&Költséghelyek / Raktárak", keys("Ctrl+Alt+K"), NewListWindow<TfrmEditKtghList>),
                         separator(),
                         child("mnuPartnerekClick", "Partnerek", keys("Ctrl+Alt+P"), NewListWindow<TfrmEditPartnerList>),
                         separator(),
                         child("Trzselemektulajdonsgai1Click", "Törzs &elemek tulajdonságai",
                               keys("Ctrl+Alt+E"), NewListWindow<TfrmEditTulajdonsagList>),
                         child("Tzs1Click", "&Tözs", keys("Ctrl+Alt+T"), make<TfrmTorzsTetelek>()),
                     }});

    // Entries appear in this order, and separators split them into groups; showingKey wraps
    // Leltár&hiány only after the entry that binds Ctrl+H has been listed.
    menus.push_back({QStringLiteral("&Raktározás"),
                     {
                         child("mnuAruBeerkezesClick", "Áru &beérkezés", keys("Ctrl+B"), make<TfrmAruBeerkezes>()),
                         child("mnuAruBeerkezesKonyveleseClick", "Áru beérkezés &könyvelése", keys("Ctrl+K"),
                               make<TfrmAruBeerkKonyvel>()),
                         separator(),
                         child("mnuKiadasMunkalapraClick", "Kiadás &raktárból munkalapra",
                               keys("Ctrl+R"), make<TfrmKiadasMunkalapra>()),
                         child("mnuVisszavetMunkalaprolClick", "Visszavétele&zés raktárba munkalapról",
                               keys("Ctrl+Z"), make<TfrmVisszavetMunkalaprol>()),
                         child("mnuAthelyezesKtghKozottClick", "Áthelyezés költség&helyek között",
                               keys("Ctrl+H"), make<TfrmAthelyezesRaktHelyKozott>()),
                         separator(),
                         child("Selejtezs1Click", "&Selejtezés", keys("Ctrl+S"), make<TfrmSelejtezes>()),
                         showingKey(child("Leltrhiny1Click", "Leltár&hiány", {}, make<TfrmLeltarHiany>()), "Ctrl+H"),
                         child("leltrtbblet1Click", "Leltár&többlet", keys("Ctrl+T"), make<TfrmLeltarTobblet>()),
                         separator(),
                         child("LeltriegyeztetsNyit1Click", "&Leltári eredmény/Nyitó rögzítése",
                               keys("Ctrl+L"), make<TfrmLeltariNyito>()),
                         child("Nyiteredmnyekrgztse1Click", "Nyitó eredmények könyvelése", {},
                               make<TfrmNyitoKonyvel>()),
                     }});

    // This caption has no ampersand, so the menu has no Alt mnemonic, and none of its entries has
    // a shortcut.
    menus.push_back({QStringLiteral("Lekérdezések"),
                     {
                         child("Mozgsok1Click", "Mozgások", {}, make<TfrmAnyagMozgasQuery>()),
                         child("Kszlet1Click", "Készlet", {}, make<TfrmKeszletQuery>()),
                         child("Munkalaplistalekrdezse1Click", "Munkalap lista lekérdezése", {},
                               make<TfrmMunkalapAnyagQuery>()),
                     }});

    // A fresh table is built on each call and returned by value, so a caller may change its copy
    // freely.
    return menus;
}
