#pragma once

// Inventory lines: the stock rows holding a quantity, for the completeness
// check of the opening-stock posting.

#include "core/idlist.h"
#include "core/mozgasstatements.h"

#include <QString>

#include <memory>

class TLeltar : public TIntID {
public:
    TLeltar(int IntId, QString Name, QString Ktgh, QString Anyagkod, bool Deleted = false);
    QString ClassName() const override { return QStringLiteral("TLeltar"); }

    QString Ktgh;       // position code
    QString Anyagkod;   // stock code
};

class TLeltarList : public TIntIDList {
public:
    QString ClassName() const override { return QStringLiteral("TLeltarList"); }
    std::shared_ptr<TLeltar> Items(int index) const { return ItemAs<TLeltar>(index); }

    // Appends one "Leltári sor" per stock row with a positive quantity, in the
    // order returned (qKeszletTabla). The list is not cleared first.
    void LoadFromKeszlet(const engine::Statements &statements = engine::Current());
};
