/*
 * Builds inventory lines from the stock-table statement, one per returned row, each with its
 * position and stock codes trimmed and a fresh id from NextId.
 */
#include "core/leltar.h"

#include "platform/database.h"

TLeltar::TLeltar(int IntId, QString Name, QString Ktgh_, QString Anyagkod_, bool Deleted_)
    : TIntID(IntId, std::move(Name), Deleted_), Ktgh(std::move(Ktgh_)), Anyagkod(std::move(Anyagkod_))
{
}

void TLeltarList::LoadFromKeszlet(const engine::Statements &statements)
{
    db::Statement &q = *statements.qKeszletTabla;
    // Closed before opening so that a statement left open elsewhere starts afresh; the closer
    // closes it again however the loop ends, including on a throw.
    q.close();
    engine::StatementCloser closer(q);
    for (q.open(); !q.eof(); q.next())
        AddItem(std::make_shared<TLeltar>(NextId(), QStringLiteral("Leltári sor"),
                                          q.field(QStringLiteral("FKTGH")).asString().trimmed(),
                                          q.field(QStringLiteral("FANYAGKOD")).asString().trimmed(), false));
}
