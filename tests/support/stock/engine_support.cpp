/*
 * Builds and inspects the stock world the engine tests share. The constructor opens a data module
 * on a fresh TestDatabase, binds the engine statements, inserts the master rows and items with
 * autocommitted SQL, and only then loads the lists, so item() and position() see that data. The
 * stock and movement helpers read and write TKESZLET and TANYAGMOZGAS directly, while
 * runInTransaction drives a movement through the engine. StockInvariantProblems cross-checks every
 * posted movement against every stock row, and ExpectStockSound turns each finding into a test
 * failure.
 */
#include "support/stock/engine_support.h"

#include "core/keszlet.h"
#include "core/mozgasstatements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

void MasterLists::load(TDM &dm)
{
    partners.LoadFromDB(dm.stmt("tPartnerek"));
    csoportok.LoadFromDB(dm.stmt("tCsoportok"));
    // The types list is loaded with the already filled groups list, so csoportok must be loaded
    // first.
    tipusok.LoadFromDB(csoportok, dm.stmt("tTipusok"));
    ktghk.LoadFromDB(dm.stmt("tKoltseghelyek"));
    afak.LoadFromDB(dm.stmt("tAfaTipusok"));
    tulajdonsagok.LoadFromDB(dm.stmt("tTulajdonsagok"));
}

StockWorld::StockWorld(const QString &suite) : tdb(suite), dm(std::make_unique<TDM>())
{
    dm->conDB.open(tdb.params());
    // The statements are bound before any insert, right after the connection opens, so the engine
    // can use this data module from the start.
    engine::BindEngineStatements(*dm);
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Főraktár', 1)");
    exec("INSERT INTO TKOLTSEGHELYEK (FNEV, FTIPUS) VALUES ('Mellékraktár', 1)");
    // The generator is set just before the supplier's insert; addItem writes 7 as both supplier
    // and manufacturer, the id the header gives this supplier.
    exec("SET GENERATOR PARTNEREK_GEN TO 6");
    exec("INSERT INTO TPARTNEREK (FNEV, FTIPUS) VALUES ('Szállító Kft', 1)");
    exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Anyagok', 0)");
    exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Munkák', 1)");
    exec("INSERT INTO TCSOPORTOK (FNEV, FFUNKCIO) VALUES ('Készletek', 2)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Csavar', 1)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Szerelés', 2)");
    exec("INSERT INTO TTIPUSOK (FNEV, FCSOPORT) VALUES ('Szett', 3)");
    exec("INSERT INTO TAFATIPUSOK (FNEV, FAFA) VALUES ('27%', 27)");
    // The second argument is the type's row as inserted above (1 Csavar, 2 Szerelés, 3 Szett), and
    // the third is the default purchase price.
    addItem(QStringLiteral("A1"), 1, 0);
    addItem(QStringLiteral("A"), 1, 10);
    addItem(QStringLiteral("B"), 1, 30);
    addItem(QStringLiteral("GY"), 3, 0);
    addItem(QStringLiteral("TEV"), 2, 0);
    exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY', 'A', 2)");
    exec("INSERT INTO TRAKTGYUJTO (FGYUJTOKOD, FTETELKOD, FMENNYISEG) VALUES ('GY', 'B', 1)");
    // The lists are loaded last, once every master row exists; loading them earlier would leave
    // them without the rows inserted above.
    lists.load(*dm);
}

StockWorld::~StockWorld()
{
    // Releases the data module ahead of the other members, so it goes before lists and before tdb,
    // whose destructor removes the database file.
    dm.reset();
}

std::unique_ptr<TDM> StockWorld::openSecond() const
{
    // The new module has its own connection, but its lists and engine binding are left to the
    // caller.
    auto second = std::make_unique<TDM>();
    second->conDB.open(tdb.params());
    return second;
}

std::shared_ptr<TTorzsElem> StockWorld::item(const QString &code, TDM *on, const MasterLists *l) const
{
    // A null data module or null lists fall back to the world's own, so another client can load
    // the same item through its own connection.
    TDM &d = on ? *on : *dm;
    const MasterLists &ls = l ? *l : lists;
    auto item = std::make_shared<TTorzsElem>(code, &ls.partners, &ls.csoportok, &ls.tipusok, &ls.afak,
                                             &ls.tulajdonsagok);
    // Returns nullptr when the item code has no row.
    if (!item->LoadFromDB(d.stmt("qTorzsRaktKod"), d.stmt("qTulajErtekekRaktKod")))
        return nullptr;
    // Only a collector also loads its components, the TRAKTGYUJTO rows (for GY these are 2 A and 1
    // B).
    if (item->CsoportFunkcio() == cfEgysegGyujto)
        item->LoadGyujto(d.stmt("qRaktGyujtoRaktkod"), d.stmt("qTorzsRaktKod"), d.stmt("qTulajErtekekRaktKod"));
    return item;
}

TRaktariHely StockWorld::position(int warehouse, const QString &sor, const QString &doboz) const
{
    // The warehouse is looked up by its number as text in the cost-centre list; the two middle
    // parts of the position are always "1".
    return TRaktariHely(lists.ktghk.FindItem(QString::number(warehouse)), sor, QStringLiteral("1"),
                        QStringLiteral("1"), doboz);
}

void StockWorld::exec(const QString &sql)
{
    dm->conDB.executeImmediate(sql);
}

void StockWorld::addItem(const QString &code, int tipus, double price)
{
    // Each value is formatted straight into the SQL text, so a code holding a quote would break
    // the statement.
    exec(QStringLiteral("INSERT INTO TTORZS (FRAKTKOD, FRENDKOD, FNEV, FBESZALLITO, FGYARTO, FCSOPTIP, FAFATIPUS, "
                        "FDEFBESZAR, FEGYSEG) VALUES ('%1', 'R-%1', 'Tétel %1', 7, 7, %2, 1, %3, 'DB')")
             .arg(code)
             .arg(tipus)
             .arg(price));
}

StockRow StockWorld::stock(const QString &ktgh, const QString &anyag)
{
    db::Statement q(dm->conDB, QStringLiteral("SELECT FMENNYISEG, FERTEK FROM TKESZLET WHERE FKTGH = :K AND "
                                             "FANYAGKOD = :A"));
    q.param("K").setAsString(ktgh);
    q.param("A").setAsString(anyag);
    q.open();
    StockRow row;
    // When no row matches, exists stays false and both figures stay 0.
    if (!q.eof()) {
        row.exists = true;
        row.mennyiseg = q.field("FMENNYISEG").asFloat();
        row.ertek = q.field("FERTEK").asFloat();
    }
    q.close();
    return row;
}

std::vector<MovementRow> StockWorld::movements(const QString &where)
{
    // where is raw SQL appended after WHERE, and an empty text selects every row; rows come in key
    // order.
    db::Statement q(dm->conDB, QStringLiteral("SELECT * FROM TANYAGMOZGAS ") +
                                   (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where) +
                                   QStringLiteral(" ORDER BY FAZONOSITO"));
    std::vector<MovementRow> rows;
    for (q.open(); !q.eof(); q.next()) {
        MovementRow r;
        r.azonosito = q.field("FAZONOSITO").asInteger();
        r.kod = q.field("FMOZGASKOD").asInteger();
        r.nettoar = q.field("FNETTOAR").asFloat();
        r.mennyiseg = q.field("FMENNYISEG").asFloat();
        r.rol = q.field("FKTGH_ROL").asString();
        r.re = q.field("FKTGH_RE").asString();
        r.elozmeny = q.field("FELOZMENY").asInteger();
        r.konyvelve = q.field("FKONYVELVE").asInteger();
        r.fifo = q.field("FFIFO").asFloat();
        r.ceg = q.field("FCEG").asInteger();
        r.datum = q.field("FDATUM").asDateTime().date();
        rows.push_back(r);
    }
    q.close();
    return rows;
}

namespace {

// Inserts one movement row by an insert whose parameters are the item (:A),
// the price (:P), the quantity (:Q) and the target position (:K); its key.
int insertMovement(db::Connection &c, const QString &sql, const QString &anyag, const QString &ktgh, double qty,
                   double price)
{
    db::Statement q(c, sql);
    q.param("A").setAsString(anyag);
    q.param("P").setAsFloat(price);
    q.param("Q").setAsFloat(qty);
    q.param("K").setAsString(ktgh);
    q.execute();
    // The insert ends with RETURNING FAZONOSITO, so after execute the new key can be read as a
    // field.
    return q.field("FAZONOSITO").asInteger();
}

} // namespace

int StockWorld::addOpeningLine(const QString &anyag, const QString &ktgh, double counted, double price)
{
    // The row has code 10 and FKONYVELVE 0, so it stays unposted, and the stock rows are left
    // untouched.
    return insertMovement(dm->conDB,
                          QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FANYAGNEV, "
                                         "FNETTOAR, FEGYSEG, FMENNYISEG, FKTGH_ROL, FKTGH_RE, FCEG, FBIZONYLATSZAM, "
                                         "FELOZMENY, FKONYVELVE, FUSER, FIDO, FFIFO) VALUES (CURRENT_TIMESTAMP, 10, "
                                         ":A, 'Tétel', :P, 'DB', :Q, '', :K, 0, 'NYITO', 0, 0, 'tellam', "
                                         "CURRENT_TIMESTAMP, 0) RETURNING FAZONOSITO"),
                          anyag, ktgh, counted, price);
}

int StockWorld::addLot(const QString &anyag, const QString &ktgh, double qty, double price)
{
    // The row is posted (FKONYVELVE 1) with nothing taken yet (FFIFO 0), so it counts as a lot for
    // StockInvariantProblems.
    const int key = insertMovement(
        dm->conDB,
        QStringLiteral("INSERT INTO TANYAGMOZGAS (FDATUM, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, FKTGH_ROL, "
                       "FKTGH_RE, FCEG, FELOZMENY, FKONYVELVE, FIDO, FFIFO) VALUES (CURRENT_TIMESTAMP, 2, :A, :P, :Q, "
                       "'', :K, 0, 0, 1, CURRENT_TIMESTAMP, 0) RETURNING FAZONOSITO"),
        anyag, ktgh, qty, price);
    // The stock row is read after the insert and then replaced with the sum. For example, 5 worth
    // 50 plus a lot of 3 at 4 gives 8 worth 62; with no stock row yet, both start from 0.
    const StockRow s = stock(ktgh, anyag);
    setStock(ktgh, anyag, s.mennyiseg + qty, s.ertek + qty * price);
    return key;
}

void StockWorld::setStock(const QString &ktgh, const QString &anyag, double qty, double value)
{
    // Deleting first lets this work whether or not the row exists, and it replaces the figures
    // instead of adding to them.
    db::Statement del(dm->conDB, QStringLiteral("DELETE FROM TKESZLET WHERE FKTGH = :K AND FANYAGKOD = :A"));
    del.param("K").setAsString(ktgh);
    del.param("A").setAsString(anyag);
    del.execute();
    db::Statement ins(dm->conDB, QStringLiteral("INSERT INTO TKESZLET (FKTGH, FANYAGKOD, FMENNYISEG, FERTEK) "
                                               "VALUES (:K, :A, :Q, :V)"));
    ins.param("K").setAsString(ktgh);
    ins.param("A").setAsString(anyag);
    ins.param("Q").setAsFloat(qty);
    ins.param("V").setAsFloat(value);
    ins.execute();
}

void runInTransaction(TDM &dm, TRaktariAnyagMozgasAkcio &m, bool flag, int konyvelve, TMozgasokArray &ids)
{
    db::Transaction tr(dm.conDB);
    m.Run(dm.stmt("qRaktGyujtoRaktkod"), dm.stmt("qTorzsRaktKod"), dm.stmt("qTulajErtekekRaktKod"),
          QStringLiteral("tellam"), flag, konyvelve, ids);
    tr.commit();
}

namespace {

struct LedgerRow {
    int key = 0;
    int kod = 0;
    QString anyag;
    double ar = 0;
    double mennyiseg = 0;
    double fifo = 0;
    QString rol, re;
    int elozmeny = 0;
};

struct Sums {
    double q = 0, v = 0;
    int rows = 0;
    void add(double qty, double value)
    {
        q += qty;
        v += value;
        ++rows;
    }
};

bool isLot(const LedgerRow &r)
{
    // A lot is a row with a code above 1 that goes into a position; a row that only leaves a
    // position is no lot.
    return r.kod > 1 && !r.re.isEmpty();
}

QString figures(double q, double v)
{
    // Quantity is shown to 4 decimals and value to 6, so small value drifts still show in the
    // message.
    return QStringLiteral("%1 / %2").arg(q, 0, 'f', 4).arg(v, 0, 'f', 6);
}

} // namespace

QStringList StockInvariantProblems(db::Connection &connection)
{
    QStringList problems;
    std::map<int, LedgerRow> posted;
    {
        db::Statement q(connection, QStringLiteral("SELECT FAZONOSITO, FMOZGASKOD, FANYAGKOD, FNETTOAR, FMENNYISEG, "
                                                   "FFIFO, FKTGH_ROL, FKTGH_RE, FELOZMENY FROM TANYAGMOZGAS WHERE "
                                                   "FKONYVELVE = 1"));
        for (q.open(); !q.eof(); q.next()) {
            LedgerRow r;
            r.key = q.field("FAZONOSITO").asInteger();
            r.kod = q.field("FMOZGASKOD").asInteger();
            // The text columns are trimmed so the comparisons below do not depend on trailing
            // spaces.
            r.anyag = q.field("FANYAGKOD").asString().trimmed();
            r.ar = q.field("FNETTOAR").asFloat();
            r.mennyiseg = q.field("FMENNYISEG").asFloat();
            r.fifo = q.field("FFIFO").asFloat();
            r.rol = q.field("FKTGH_ROL").asString().trimmed();
            r.re = q.field("FKTGH_RE").asString().trimmed();
            r.elozmeny = q.field("FELOZMENY").asInteger();
            // Only posted rows are kept, keyed by FAZONOSITO, so elozmeny can be looked up as a
            // key.
            posted[r.key] = r;
        }
        q.close();
    }

    // Per lot: what the rows consuming it took.
    std::map<int, double> consumed;
    // Every row leaving a position must point through elozmeny to a lot of the same item that went
    // into that position. For example, a row taking 4 of A from "1" must point to a lot of A into
    // "1"; that lot's consumed total then grows by 4.
    for (const auto &[key, r] : posted) {
        if (r.rol.isEmpty())
            continue;
        const auto lot = posted.find(r.elozmeny);
        if (lot == posted.end() || !isLot(lot->second) || lot->second.re != r.rol || lot->second.anyag != r.anyag) {
            problems << QStringLiteral("row %1 leaves %2 without pointing to a lot there").arg(key).arg(r.rol);
            continue;
        }
        consumed[r.elozmeny] += r.mennyiseg;
    }
    for (const auto &[key, r] : posted) {
        if (!isLot(r))
            continue;
        // The bounds are compared by Hundredths, so differences finer than its rounding do not
        // count.
        if (Hundredths(r.fifo) < 0 || Hundredths(r.fifo) > Hundredths(r.mennyiseg))
            problems << QStringLiteral("lot %1 has taken %2 of %3").arg(key).arg(r.fifo).arg(r.mennyiseg);
        // operator[] yields 0 for a lot no row consumed, so such a lot passes only with taken 0.
        if (Hundredths(r.fifo) != Hundredths(consumed[key]))
            problems << QStringLiteral("lot %1 has taken %2 but its rows took %3").arg(key).arg(r.fifo).arg(
                consumed[key]);
    }

    db::Statement q(connection, QStringLiteral("SELECT FKTGH, FANYAGKOD, FMENNYISEG, FERTEK FROM TKESZLET"));
    for (q.open(); !q.eof(); q.next()) {
        const QString ktgh = q.field("FKTGH").asString().trimmed();
        const QString anyag = q.field("FANYAGKOD").asString().trimmed();
        const double mennyiseg = q.field("FMENNYISEG").asFloat();
        const double ertek = q.field("FERTEK").asFloat();
        const QString where = ktgh + QLatin1Char('/') + anyag;
        // The value gets a tolerance of 1e-9 below zero, while the quantity is compared by
        // Hundredths; a bad row skips the sums below.
        if (!std::isfinite(mennyiseg) || !std::isfinite(ertek) || Hundredths(mennyiseg) < 0 || ertek < -1e-9) {
            problems << QStringLiteral("stock %1 holds %2").arg(where, figures(mennyiseg, ertek));
            continue;
        }
        Sums ledger, lots;
        // Both sums go over every posted row of the item. For a lot of 10 at 2.5 into "1" and a
        // row taking 4 out of it, the ledger gives 10 - 4 = 6 worth 25 - 10 = 15, the open lots
        // give 6 × 2.5 = 15, and the stock row must hold 6 / 15.
        for (const auto &[key, r] : posted) {
            if (r.anyag != anyag)
                continue;
            if (isLot(r) && r.re == ktgh) {
                ledger.add(r.mennyiseg, r.mennyiseg * r.ar);
                lots.add(r.mennyiseg - r.fifo, (r.mennyiseg - r.fifo) * r.ar);
            }
            if (r.rol == ktgh) {
                const auto lot = posted.find(r.elozmeny);
                // A leaving row takes its lot's price out; when elozmeny finds no posted row, its
                // own price is used instead.
                const double price = lot != posted.end() ? lot->second.ar : r.ar;
                ledger.add(-r.mennyiseg, -r.mennyiseg * price);
            }
        }
        // Every write rounds the value to 4 decimals.
        const auto sameValue = [&](const Sums &s) { return std::abs(s.v - ertek) <= 0.0001 * (s.rows + 1); };
        if (Hundredths(ledger.q) != Hundredths(mennyiseg) || !sameValue(ledger))
            problems << QStringLiteral("stock %1 holds %2, its movements %3")
                            .arg(where, figures(mennyiseg, ertek), figures(ledger.q, ledger.v));
        if (Hundredths(lots.q) != Hundredths(mennyiseg) || !sameValue(lots))
            problems << QStringLiteral("stock %1 holds %2, its open lots %3")
                            .arg(where, figures(mennyiseg, ertek), figures(lots.q, lots.v));
    }
    q.close();
    return problems;
}

void ExpectStockSound(db::Connection &connection)
{
    // ADD_FAILURE does not stop the test, so every problem is reported.
    for (const QString &problem : StockInvariantProblems(connection))
        ADD_FAILURE() << problem.toStdString();
}
