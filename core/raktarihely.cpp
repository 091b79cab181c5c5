/*
 * Builds storage positions from a cost centre and its row, column, shelf and box, or by parsing a
 * position code, and turns them back into the code or a display text. The parts are normalized on
 * the way in, so GetCode only has to concatenate them. When no cost centre is given or found, an
 * own placeholder with id 0 stands in, and KtghExternal records that. Exists asks the database,
 * through the statement set current for the thread, whether any stock row uses the code.
 */
#include "core/raktarihely.h"

#include "core/coreerrors.h"
#include "core/masterdataobjects.h"
#include "core/mozgasstatements.h"

TRaktariHely::TRaktariHely(std::shared_ptr<TAltKtgh> Ktgh_, const QString &Sor_, const QString &Oszlop_,
                           const QString &Polc_, const QString &Doboz_)
    : KtghExternal(true),
      Ktgh(std::move(Ktgh_)),
      Sor(NormalizePart(Sor_)),
      Oszlop(NormalizePart(Oszlop_)),
      Polc(NormalizePart(Polc_)),
      Doboz(NormalizeBox(Doboz_))
{
    // With the placeholder in place, Ktgh is never null, so GetCode and GetText dereference it
    // without checks.
    if (!Ktgh) {
        Ktgh = Placeholder();
        KtghExternal = false;
    }
}

std::shared_ptr<TAltKtgh> TRaktariHely::Placeholder()
{
    return std::make_shared<TAltKtgh>(quint8(0), 0, QString(), false);
}

QString TRaktariHely::NormalizePart(const QString &text)
{
    // "12" becomes "0012", "ABCDE" becomes "ABCD", and an empty part becomes "0000".
    return text.left(4).rightJustified(4, QLatin1Char('0'));
}

QString TRaktariHely::NormalizeBox(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Characters of code 32 or less are trimmed from both ends, so "  A7\t" gives "A7" and a blank
    // box gives an empty string.
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

int TRaktariHely::KtghId(const QString &Code)
{
    const QString idText = Code.left(4);
    bool ok = false;
    // For example, "0012000100020003A7" gives 12, while "AB12..." throws EConvertError.
    const int id = idText.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' nem érvényes egész szám").arg(idText));
    return id;
}

TRaktariHely TRaktariHely::CreateFromCode(const QString &Code, const TAltKtghList &KtghList)
{
    const int id = KtghId(Code);

    TRaktariHely hely;
    // The list is searched by the id without its zero fill ("12" for "0012"); an entry that is not
    // a TAltKtgh counts as not found.
    hely.Ktgh = std::dynamic_pointer_cast<TAltKtgh>(KtghList.FindById(QString::number(id)));
    hely.KtghExternal = bool(hely.Ktgh);
    if (!hely.Ktgh)
        hely.Ktgh = Placeholder();
    // Fixed offsets: "0012000100020003A7" gives row "0001", column "0002", shelf "0003" and box
    // "A7"; a part past the end of a short code comes out as "0000".
    hely.Sor = NormalizePart(Code.mid(4, 4));
    hely.Oszlop = NormalizePart(Code.mid(8, 4));
    hely.Polc = NormalizePart(Code.mid(12, 4));
    hely.Doboz = NormalizeBox(Code.mid(16));
    return hely;
}

TRaktariHely TRaktariHely::CreateWorkSheet(const QString &Sor, const QString &Doboz)
{
    TRaktariHely hely(nullptr, Sor, QStringLiteral("0000"), QStringLiteral("0000"), Doboz);
    return hely;
}

QString TRaktariHely::GetCode() const
{
    // Id 12 becomes "0012"; an id of 10000 or more is not cut, so the code grows wider.
    return QString::number(Ktgh->IntId()).rightJustified(4, QLatin1Char('0')) + Sor + Oszlop + Polc + Doboz;
}

QString TRaktariHely::GetText() const
{
    QString text = Ktgh->Name + QStringLiteral(" [Sor:") + Sor + QStringLiteral(" Oszlop:") + Oszlop +
                   QStringLiteral(" Polc:") + Polc;
    if (!Doboz.isEmpty())
        text += QStringLiteral(" Doboz:") + Doboz;
    return text + QStringLiteral("]");
}

bool TRaktariHely::Exists() const
{
    db::Statement &q = *engine::Current().qRaktariHely;
    // The statement is closed before its parameter is set so it can be opened again, and the
    // closer closes it again on every way out, including when open throws.
    q.close();
    q.param(QStringLiteral("RAKTHELY")).setAsString(GetCode());
    engine::StatementCloser closer(q);
    q.open();
    return !q.eof();
}
