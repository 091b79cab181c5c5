/*
 * Looks up each statement the stock engine uses in a data module by its name and keeps the
 * addresses as a Statements set. One set for the whole program is built by BindEngineStatements
 * and owned by a function-local static. A thread can put another set in front of it with
 * ScopedThreadBinding. Current returns the calling thread's set first, then the program's set, and
 * throws db::Error when neither exists. So BindEngineStatements must run before any Current call
 * made outside a thread binding.
 */
#include "core/mozgasstatements.h"

#include "core/datamodule.h"

#include <memory>

namespace engine {

namespace {

std::unique_ptr<Statements> &programBinding()
{
    // Empty until BindEngineStatements runs; a later call replaces the held set.
    static std::unique_ptr<Statements> binding;
    return binding;
}

// Per thread and not owned: it points at a set the ScopedThreadBinding's caller keeps alive, and
// null means the program's set applies.
thread_local const Statements *threadBinding = nullptr;

} // namespace

// Each field holds the address of dm's own statement, so the returned set is usable only while dm
// lives.
Statements StatementsOf(TDM &dm)
{
    Statements s;
    s.qRaktariHely = &dm.stmt("qRaktariHely");
    s.qKeszlet = &dm.stmt("qKeszlet");
    s.iKeszlet = &dm.stmt("iKeszlet");
    s.uKeszlet = &dm.stmt("uKeszlet");
    s.iAnyagMozgas = &dm.stmt("iAnyagMozgas");
    s.qAnyagMozgasRaktKodIdo = &dm.stmt("qAnyagMozgasRaktKodIdo");
    s.uAnyagMozgasFifo = &dm.stmt("uAnyagMozgasFifo");
    s.uAnyagMozgasKonyvel = &dm.stmt("uAnyagMozgasKonyvel");
    s.uAnyagMozgasIrany = &dm.stmt("uAnyagMozgasIrany");
    s.qAnyagMozgasAzon = &dm.stmt("qAnyagMozgasAzon");
    s.qTorzsRaktKod = &dm.stmt("qTorzsRaktKod");
    s.qTulajErtekekRaktKod = &dm.stmt("qTulajErtekekRaktKod");
    s.qRaktarBevetRaktKod = &dm.stmt("qRaktarBevetRaktKod");
    s.qKeszletTabla = &dm.stmt("qKeszletTabla");
    s.dAnyagMozgasAzon = &dm.stmt("dAnyagMozgasAzon");
    s.tBeallit = &dm.stmt("tBeallit");
    s.qKeszletZarolt = &dm.stmt("qKeszletZarolt");
    s.dKeszletUres = &dm.stmt("dKeszletUres");
    s.qRaktarBevetNyitott = &dm.stmt("qRaktarBevetNyitott");
    s.iAnyagMozgasAzon = &dm.stmt("iAnyagMozgasAzon");
    s.qAnyagMozgasAzonZarolt = &dm.stmt("qAnyagMozgasAzonZarolt");
    s.uAnyagMozgasKonyvelNemKonyvelt = &dm.stmt("uAnyagMozgasKonyvelNemKonyvelt");
    s.dAnyagMozgasAzonNemKonyvelt = &dm.stmt("dAnyagMozgasAzonNemKonyvelt");
    s.qKtghTipus = &dm.stmt("qKtghTipus");
    s.qPartnerTipus = &dm.stmt("qPartnerTipus");
    s.qGyujtoOsszetetel = &dm.stmt("qGyujtoOsszetetel");
    return s;
}

void BindEngineStatements(TDM &dm)
{
    programBinding() = std::make_unique<Statements>(StatementsOf(dm));
}

const Statements &Current()
{
    if (threadBinding)
        return *threadBinding;
    if (!programBinding())
        throw db::Error(QStringLiteral("A raktári mozgások lekérdezései nincsenek az adatmodulhoz kötve!"));
    return *programBinding();
}

// Keeping the previous pointer lets bindings nest: an inner scope's destructor restores the outer
// binding instead of clearing it.
ScopedThreadBinding::ScopedThreadBinding(const Statements &statements) : m_previous(threadBinding)
{
    threadBinding = &statements;
}

ScopedThreadBinding::~ScopedThreadBinding()
{
    threadBinding = m_previous;
}

} // namespace engine
