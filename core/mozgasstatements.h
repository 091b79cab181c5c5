#pragma once

// The statements the stock engine (positions, stock rows, movements, inventory
// lines) runs, bound once from the data module right after login.
//
// The engine objects take the binding that is current when they are built and
// keep it for their life. The program has one binding; a test that drives a
// second connection from another thread installs that connection's binding for
// its thread with ScopedThreadBinding.

#include "platform/database.h"

class TDM;

namespace engine {

struct Statements {
    // The sixteen references the movement engine was designed around.
    db::Statement *qRaktariHely = nullptr;
    db::Statement *qKeszlet = nullptr;
    db::Statement *iKeszlet = nullptr;
    db::Statement *uKeszlet = nullptr;
    db::Statement *iAnyagMozgas = nullptr;
    db::Statement *qAnyagMozgasRaktKodIdo = nullptr;
    db::Statement *uAnyagMozgasFifo = nullptr;
    db::Statement *uAnyagMozgasKonyvel = nullptr;
    db::Statement *uAnyagMozgasIrany = nullptr;
    db::Statement *qAnyagMozgasAzon = nullptr;
    db::Statement *qTorzsRaktKod = nullptr;
    db::Statement *qTulajErtekekRaktKod = nullptr;
    db::Statement *qRaktarBevetRaktKod = nullptr;
    db::Statement *qKeszletTabla = nullptr;
    db::Statement *dAnyagMozgasAzon = nullptr;
    db::Statement *tBeallit = nullptr;

    // Row locks, the insert that returns its key, guarded posting and deletion.
    db::Statement *qKeszletZarolt = nullptr;
    // Takes away a stock row a movement created and did not use (still 0).
    db::Statement *dKeszletUres = nullptr;
    db::Statement *qRaktarBevetNyitott = nullptr;
    db::Statement *iAnyagMozgasAzon = nullptr;
    db::Statement *qAnyagMozgasAzonZarolt = nullptr;
    db::Statement *uAnyagMozgasKonyvelNemKonyvelt = nullptr;
    db::Statement *dAnyagMozgasAzonNemKonyvelt = nullptr;

    // The kind of a place and of a partner as they stand now (FTIPUS by AZONOSITO).
    db::Statement *qKtghTipus = nullptr;
    db::Statement *qPartnerTipus = nullptr;

    // A collector's make-up as stored now (core/gyujtoszabaly.h).
    db::Statement *qGyujtoOsszetetel = nullptr;
};

// The statements of one data module (throws db::Error when one is missing).
Statements StatementsOf(TDM &dm);

// Binds the program's engine statements to the data module (main window, after login).
void BindEngineStatements(TDM &dm);

// The binding in force for the calling thread; throws when nothing is bound.
const Statements &Current();

// Installs a binding for the calling thread while the object lives.
class ScopedThreadBinding {
public:
    explicit ScopedThreadBinding(const Statements &statements);
    ~ScopedThreadBinding();
    ScopedThreadBinding(const ScopedThreadBinding &) = delete;
    ScopedThreadBinding &operator=(const ScopedThreadBinding &) = delete;

private:
    const Statements *m_previous;
};

// Closes a select on every way out of a scope.
using StatementCloser = db::StatementCloser;

} // namespace engine
