#pragma once

// The master-data user of the stress program: on the program's own data
// module (DM) in the main thread, it edits master data through the editor
// windows themselves, the way a user does, while the storekeepers move
// stock: the place editor's "Ment" after a new name or a new kind, the
// partner and group editors' "Ment", and the item window's "Hozzáad" and
// deletion of a collector's component. Every question is answered "Igen" at
// once; what a "Hiba" or "Figyelem" box would have said is the refusal.
//
// Its world (StockWorld plus AddMasterDataWorld): the warehouses 1 and 2 the
// storekeepers work in, warehouse 3 "Tartalék" and 4 "Üres raktár" nobody
// uses, the supplier 7 of the receipts, the partner 8 "Ügyfél Bt" nobody
// names, the group "Anyagok" of the moved items, and the collector GY2 of
// 1 C, which nobody moves, with D as the component it gains and loses.

#include "bench/stressfigures.h"
#include "core/datamodule.h"
#include "core/masterdataobjects.h"
#include "masterdata/frmeditcsoport.h"
#include "masterdata/frmeditktgh.h"
#include "masterdata/frmeditpartner.h"
#include "masterdata/frmtorzstetelek.h"
#include "masterdata/gridcellcombo.h"
#include "support/recordingdialogs.h"
#include "support/stock/engine_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>

#include <functional>
#include <stdexcept>
#include <type_traits>

namespace bench {

inline void AddMasterDataWorld(StockWorld &world)
{
    world.exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Tartalék', 1)");
    world.exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Üres raktár', 1)");
    world.exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Ügyfél Bt', 0)");
    for (const auto &[code, tipus] : {std::pair{"C", 1}, {"D", 1}, {"GY2", 3}})
        world.addItem(QLatin1String(code), tipus, 10);
    world.exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY2', 'C', 1)");
}

class MasterDataClient {
public:
    explicit MasterDataClient(StressFigures &figures) : m_figures(figures)
    {
        m_places.LoadFromDB(DM->stmt("tKoltseghelyek"));
        m_partners.LoadFromDB(DM->stmt("tPartnerek"));
        m_groups.LoadFromDB(DM->stmt("tCsoportok"));
        m_itemWindow = std::make_unique<TfrmTorzsTetelek>(nullptr);
        m_itemWindow->findChild<QLineEdit *>("ed_Raktkod")->setText(QStringLiteral("GY2"));
        m_itemWindow->ed_RaktkodExit();
    }

    // Saves one after another, with a short pause between, until the time is up.
    void run(qint64 untilMs, const QElapsedTimer &clock)
    {
        for (int n = 1; clock.elapsed() < untilMs; ++n) {
            switch (n % 7) {
            case 0:
                rename(QStringLiteral("rename warehouse in use"), place(1), true, n);
                break;
            case 1:
                rename(QStringLiteral("rename supplier in use"), m_partners.FindItem("7"), true, n);
                break;
            case 2:
                retype();
                break;
            case 3:
                rename(QStringLiteral("rename warehouse nobody uses"), place(4), false, n);
                break;
            case 4:
                editGroup(n);
                break;
            case 5:
                editMakeUp();
                break;
            default:
                rename(QStringLiteral("rename partner nobody names"), m_partners.FindItem("8"), false, n);
                break;
            }
            QThread::msleep(250);
        }
    }

private:
    std::shared_ptr<TAltKtgh> place(int id) const { return m_places.FindItem(QString::number(id)); }

    // What the boxes of the action said (questions aside): the refusal.
    QString shownRefusal() const
    {
        QStringList texts;
        for (const auto &m : m_dialogs.messages())
            if (m.icon != dialogs::Icon::Question)
                texts << m.text;
        return texts.join(QStringLiteral(" / "));
    }

    // Runs one save, timed; true when it was saved.
    bool record(StressAction a, const std::function<bool()> &save)
    {
        a.masterData = true;
        m_dialogs.clear();
        bool saved = false;
        QElapsedTimer t;
        t.start();
        try {
            saved = save();
            if (!saved)
                a.refusal = shownRefusal();
            if (!saved && a.refusal.isEmpty())
                a.refusal = QStringLiteral("(not saved, nothing shown)");
        } catch (const std::exception &e) {
            a.refusal = QString::fromUtf8(e.what());
        }
        a.ms = t.elapsed();
        m_figures.add(std::move(a));
        return saved;
    }

    // "Ment" of an editor opened on the item, after `change` edited it; saved
    // when the editor closed with OK.
    template <class Editor>
    bool saveInEditor(StressAction a, const TAbstractIdPtr &item, const std::function<void(Editor &)> &change)
    {
        Editor editor(nullptr);
        editor.SetItem(item);
        editor.ShowItem();
        change(editor);
        const bool saved = record(std::move(a), [&] {
            editor.setResult(QDialog::Rejected);
            editor.template findChild<QPushButton *>("btn_Ment")->click();
            return editor.result() == QDialog::Accepted;
        });
        return saved;
    }

    template <class Item> void rename(const QString &kind, const std::shared_ptr<Item> &item, bool inUse, int n)
    {
        StressAction a;
        a.kind = kind;
        a.rename = true;
        a.inUse = inUse;
        const QString base = item->Name.section(QLatin1Char('~'), 0, 0).trimmed();
        const QString name = QStringLiteral("%1 ~%2").arg(base).arg(n);
        const auto change = [&](TfrmEditAbstractItem &editor) { editor.cells().setCell(1, 1, name); };
        if constexpr (std::is_same_v<Item, TAltKtgh>)
            saveInEditor<TfrmEditKtgh>(a, item, change);
        else
            saveInEditor<TfrmEditPartner>(a, item, change);
    }

    // The place nobody uses, warehouse and cost centre by turns; a save that
    // left the stored kind as it was counts as refused.
    void retype()
    {
        StressAction a;
        a.kind = QStringLiteral("retype place nobody uses");
        const int to = m_tartalekIsWarehouse ? khKoltseghely : khRaktar;
        if (saveInEditor<TfrmEditKtgh>(a, place(3), [to](TfrmEditKtgh &editor) {
                editor.tipusCombo()->open();
                editor.cbo_KtghTipus()->setCurrentIndex(to);
                editor.tipusCombo()->leave();
            }))
            m_tartalekIsWarehouse = !m_tartalekIsWarehouse;
        if (storedKind(3) != (m_tartalekIsWarehouse ? khRaktar : khKoltseghely))
            throw std::runtime_error("A hely szerkesztője nem a megadott típust mentette.");
    }

    static int storedKind(int place)
    {
        db::Statement q(DM->conDB, QStringLiteral("SELECT FTIPUS FROM TKOLTSEGHELYEK WHERE FAZONOSITO = %1").arg(place));
        q.open();
        const int kind = q.eof() ? -1 : q.field(0).asInteger();
        q.close();
        return kind;
    }

    // The description of the group the moved items are in.
    void editGroup(int n)
    {
        StressAction a;
        a.kind = QStringLiteral("edit group of moved items");
        saveInEditor<TfrmEditCsoport>(a, m_groups.FindItem("1"), [n](TfrmEditCsoport &editor) {
            for (int r = 1; r < editor.cells().rowCount(); ++r)
                if (editor.cells().cell(0, r) == QStringLiteral("Leírás"))
                    editor.cells().setCell(1, r, QStringLiteral("Leírás %1").arg(n));
        });
    }

    // D joins the collector GY2 or leaves it, by turns, in the item window.
    void editMakeUp()
    {
        auto *grid = m_itemWindow->findChild<QTableWidget *>("DBGridGyujto");
        const auto rowOfD = [grid] {
            const auto found = grid->findItems(QStringLiteral("D"), Qt::MatchExactly);
            return found.isEmpty() ? -1 : found[0]->row();
        };
        StressAction a;
        const bool adding = rowOfD() < 0;
        a.kind = adding ? QStringLiteral("add component (collector unused)")
                        : QStringLiteral("delete component (collector unused)");
        record(std::move(a), [&] {
            if (adding) {
                m_itemWindow->findChild<QLineEdit *>("ed_GyujtoRaktkod")->setText(QStringLiteral("D"));
                m_itemWindow->findChild<QLineEdit *>("ed_GyujtoMennyiseg")->setText(QStringLiteral("1"));
                m_itemWindow->btn_GyujtoAddClick();
                return rowOfD() >= 0;
            }
            grid->setCurrentCell(rowOfD(), 0);
            m_dialogs.answer(dialogs::Yes);
            m_itemWindow->DBGridGyujtoDblClick();
            return rowOfD() < 0;
        });
    }

    StressFigures &m_figures;
    DialogRecorder m_dialogs;
    TAltKtghList m_places;
    TPartnerList m_partners;
    TCsoportList m_groups;
    std::unique_ptr<TfrmTorzsTetelek> m_itemWindow;
    bool m_tartalekIsWarehouse = true;
};

} // namespace bench
