/*
 * Builds the master item search statement from the criteria form and converts typed property
 * values for it. BuildTorzsKereses appends one SQL line per filled criterion to the base select,
 * and each value goes through ParamNames, which names parameters P1, P2, ... in the order they are
 * bound. The property criteria are all checked and converted first, so a bad cell throws before
 * the EXISTS subquery is written. TulajdonsagKeresesiErtek does the conversion,
 * TulajdonsagErtekHiba reuses it for checking while typing by catching its error, and
 * GeneratedQueryFileText lists a statement with its values.
 */
#include "masterdata/torzskereses.h"

#include "core/dialoghelpers.h"
#include "core/torzselem.h"
#include "platform/clock.h"
#include "widgets/fieldlimit.h"

#include <QLocale>

namespace {

// Indexed by criteria column - 1: column 1 compares with =, column 2 with >=, column 3 with <=;
// the trailing space separates the operator from the marker.
const char *const kOperators[3] = {"= ", ">= ", "<= "};

QString ComparedColumn(quint8 Tipus)
{
    // Text properties compare against the string column and every other type against the double
    // column, which is why integers and day numbers are converted to double.
    return Tipus == ttSzoveg ? QStringLiteral("te.FSTRING") : QStringLiteral("te.FDOUBLE");
}

class ParamNames {
public:
    explicit ParamNames(TGeneratedQuery &q) : m_q(q) {}
    // A new parameter holding value; returns its marker.
    QString bind(const QVariant &value)
    {
        // Names follow the count so far, so the first bound value is P1 and names stay unique
        // within one query.
        const QString name = QStringLiteral("P%1").arg(m_q.params.size() + 1);
        m_q.params.emplace_back(name, value);
        return QLatin1Char(':') + name;
    }

private:
    TGeneratedQuery &m_q;
};

} // namespace

std::optional<QVariant> TulajdonsagKeresesiErtek(quint8 Tipus, const QString &text)
{
    switch (Tipus) {
    case ttSzoveg:
        return QVariant(text.trimmed());
    case ttEgeszSzam: {
        const auto v = TryStrToInt(text);
        if (!v)
            throw EConvertError(QStringLiteral("'%1' nem érvényes egész szám").arg(text));
        // Bound as a double so it compares with te.FDOUBLE like a real number.
        return QVariant(double(*v));
    }
    case ttValosSzam: {
        const auto v = TryStrToFloat(text, applocale::locale().decimalPoint().at(0));
        if (!v)
            throw EConvertError(QStringLiteral("'%1' nem érvényes szám").arg(text));
        return QVariant(*v);
    }
    case ttDatumIdo: {
        const auto dt = StrToDateTimeLocale(text);
        if (!dt)
            throw EConvertError(QStringLiteral("'%1' nem érvényes dátum és idő").arg(text));
        // A date-time is compared as its day number, so the >= and <= bounds compare it
        // numerically on the double column.
        return QVariant(DateTimeToDays(*dt));
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> TulajdonsagErtekHiba(quint8 Tipus, const QString &text, bool partialDates)
{
    // Empty text and typeless or text properties give no error: any text fits a text property.
    if (text.trimmed().isEmpty() || Tipus == ttUres || Tipus == ttSzoveg)
        return std::nullopt;
    if (Tipus == ttDatumIdo && partialDates) {
        const QLocale loc = applocale::locale();
        const qsizetype dateLen = loc.dateFormat(QLocale::ShortFormat).length();
        const qsizetype timeLen = loc.timeFormat(QLocale::ShortFormat).length();
        // While typing, a date is tried only at full length; with a 10-character short date format
        // and a 5-character time format, only lengths 10 and 16 are converted.
        if (text.length() != dateLen && text.length() != dateLen + timeLen + 1)
            return std::nullopt;
    }
    try {
        TulajdonsagKeresesiErtek(Tipus, text);
    } catch (const EConvertError &e) {
        return e.message();
    }
    return std::nullopt;
}

TGeneratedQuery BuildTorzsKereses(const QString &baseSql, const TTorzsKeresesFeltetelek &k)
{
    TGeneratedQuery q;
    ParamNames p(q);
    QStringList lines{baseSql};

    // The pattern is bound as the column's type: a prefix that fills the
    // column already names the whole value, and the "%" would not fit.
    const auto prefix = [&](const QString &text, const char *line, int columnLength) {
        const QString t = text.trimmed();
        // With a column length of 20, "ab" binds "ab%", while a 20-character text binds as it is.
        if (!t.isEmpty())
            lines << QString::fromLatin1(line) + p.bind(t.size() < columnLength ? t + QLatin1Char('%') : t);
    };
    prefix(k.Nev, " AND t1.FNEV like ", torzshossz::Nev);
    prefix(k.RaktKod, " AND t1.FRAKTKOD like ", torzshossz::RaktKod);
    prefix(k.RendKod, " AND t1.FRENDKOD like ", torzshossz::RendKod);
    if (const QString t = k.MinKeszlet.trimmed(); !t.isEmpty()) {
        const auto v = TryStrToFloat(t, applocale::locale().decimalPoint().at(0));
        if (!v)
            throw EMinKeszletHiba(QStringLiteral("Helytelen számformátum"));
        // Finds items whose minimum stock is at most the typed value.
        lines << QStringLiteral(" AND t1.FMINKESZLET <= ") + p.bind(*v);
    }
    if (k.Beszallito)
        lines << QStringLiteral(" AND t1.FBESZALLITO = ") + p.bind(k.Beszallito->IntId());
    if (k.Gyarto)
        lines << QStringLiteral(" AND t1.FGYARTO = ") + p.bind(k.Gyarto->IntId());
    if (k.Tipus)
        lines << QStringLiteral(" AND t1.FCSOPTIP = ") + p.bind(k.Tipus->IntId());

    // Check pass: every filled cell must fit its property's type.
    struct Row {
        const TTulajdonsagFeltetel *f;
        std::array<std::optional<QVariant>, 3> values;
    };
    std::vector<Row> rows;
    bool present = false;
    // Rows without a chosen property are skipped; a filled row of a typeless property is checked
    // but left out of the subquery.
    for (const TTulajdonsagFeltetel &f : k.Tulajdonsagok) {
        if (!f.Tulajdonsag)
            continue;
        Row row{&f, {}};
        bool filled = false;
        for (int c = 0; c < 3; ++c) {
            if (f.Ertekek[c].trimmed().isEmpty())
                continue;
            filled = true;
            // Text values are also checked by ColumnTextProblem against the stored value column's
            // length; the reported column is the 1-based criteria column c + 1.
            if (f.Tulajdonsag->Tipus() == ttSzoveg)
                if (const QString problem =
                        ColumnTextProblem(f.Ertekek[c].trimmed(), torzshossz::Ertek, f.Tulajdonsag->Name);
                    !problem.isEmpty())
                    throw ETulajdonsagFeltetelHiba(problem, f.Row, c + 1);
            try {
                row.values[c] = TulajdonsagKeresesiErtek(f.Tulajdonsag->Tipus(), f.Ertekek[c]);
            } catch (const EConvertError &e) {
                // Rethrown with the grid row and column, so the form can point at the bad cell.
                throw ETulajdonsagFeltetelHiba(e.message(), f.Row, c + 1);
            }
        }
        if (filled && f.Tulajdonsag->Tipus() != ttUres) {
            present = true;
            rows.push_back(row);
        }
    }

    // The item's property values are tested in a subquery: an item is found
    // once when any of its values meets a criterion, with no duplicate rows
    // to weed out afterwards.
    if (present) {
        // The subquery is tied to the item by its stock code, so each item is tested only against
        // its own property values.
        lines << QStringLiteral(" AND EXISTS (SELECT 1 FROM TTULAJERTEK te WHERE te.FRAKTKOD = t1.FRAKTKOD");
        lines << QStringLiteral(" AND ( ");
        bool first = true;
        for (const Row &row : rows) {
            const quint8 tipus = row.f->Tulajdonsag->Tipus();
            const auto comparison = [&](int c) {
                return QLatin1Char('(') + ComparedColumn(tipus) + QLatin1Char(' ') + QLatin1String(kOperators[c])
                       + p.bind(*row.values[c]) + QLatin1Char(')');
            };
            // Rows are joined with OR: an item matches when any one row's property meets that
            // row's comparisons.
            QString line = first ? QString() : QStringLiteral(" OR ");
            first = false;
            line += QStringLiteral("( (te.FTULAJDONSAG = ") + p.bind(row.f->Tulajdonsag->IntId());
            // Equality wins when filled; otherwise both bounds form a range, e.g. 5 under
            // "Nagyobb" and 10 under "Kisebb" give te.FDOUBLE >= 5 AND te.FDOUBLE <= 10 through
            // two parameters; a single bound is used alone.
            if (row.values[0])
                line += QStringLiteral(") AND ") + comparison(0) + QStringLiteral(" )");
            else if (row.values[1] && row.values[2])
                line += QStringLiteral(") AND  (") + comparison(1) + QStringLiteral(" AND ") + comparison(2)
                        + QStringLiteral(") )");
            else
                line += QStringLiteral(") AND ") + comparison(row.values[1] ? 1 : 2) + QStringLiteral(" )");
            lines << line;
        }
        lines << QStringLiteral(" ))");
    }

    // The row limit no catalogue reaches makes the server read the items along
    // the stock-code key, first rows first, instead of sorting all of them
    // before the first one comes.
    lines << QString() << QStringLiteral("ORDER BY") << QStringLiteral("t1.FRAKTKOD")
          << QStringLiteral("ROWS 1 TO 2147483647");
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

QString GeneratedQueryFileText(const TGeneratedQuery &q)
{
    QString text = q.sql + QLatin1Char('\n');
    for (const auto &[name, value] : q.params)
        text += QStringLiteral("-- :%1 = %2\n").arg(name, value.toString());
    return text;
}
