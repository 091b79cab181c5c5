#pragma once

// A thin data layer over the Firebird client library (fbclient).
//
//  - one Connection per attachment; SQL dialect 1; connection character set NONE,
//    every text travels as ISO-8859-2 bytes, while database file names go in
//    the file system's encoding (UTF-8);
//  - transactions are read committed, record version, waiting on locks, or
//    read committed without record versions and waiting for nothing (a check
//    that must see every other transaction's work on the rows it reads);
//    a Transaction object rolls back in its destructor unless committed;
//    a statement run while no explicit transaction is active commits by itself;
//  - Statements take named parameters (":NAME", matched without regard to case,
//    as whole names), selects are read forward once, inserts/updates/deletes
//    report the rows they touched; blobs are read and written whole;
//  - every failure is a db::Error carrying the server's own text or a Hungarian
//    message of ours (too long text, unencodable character, unknown name);
//  - a connection the server dropped (network error, server restart, attachment
//    killed) is reported in Hungarian; what the lost transaction held is rolled
//    back by the server. A transaction that lost its connection fails as a
//    whole: every further statement in it fails too, until the transaction is
//    rolled back; the next use after that attaches again with the same
//    parameters. A commit that loses its connection may or may not have been
//    carried out by the server, and says so;
//  - another thread may only stop the work on a connection (Connection::
//    stopWork, cancelOperation): what it touches is in platform/dbworkstop.h.

#include "platform/dbconnection.h"
#include "platform/dberror.h"
#include "platform/dbfield.h"
#include "platform/dbnamedparams.h"
#include "platform/dbparam.h"
#include "platform/dbstatement.h"
#include "platform/dbsidetransaction.h"
#include "platform/dbstatementcloser.h"
#include "platform/dbtransaction.h"
