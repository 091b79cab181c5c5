#pragma once

// Another client at work at the same time: its own data module, lists and
// engine binding, driven from a thread of its own, so that it may wait for a
// lock the test's own connection holds, or run its work again until the test
// lets go of what it holds.

#include "support/stock/engine_support.h"
#include "support/waitingstatement.h"

#include "core/mozgasstatements.h"

#include <atomic>
#include <thread>

// The second client; join() is always reached.
class SecondStorekeeper {
public:
    explicit SecondStorekeeper(StockWorld &w) : m_dm(w.openSecond()), m_statements(engine::StatementsOf(*m_dm))
    {
        m_lists.load(*m_dm);
    }
    ~SecondStorekeeper() { join(); }

    template <class F> void start(F body)
    {
        m_thread = std::thread([this, body] {
            engine::ScopedThreadBinding binding(m_statements);
            m_error = errorOf([&] { body(*m_dm, m_lists); });
            m_ended = true;
        });
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    QString error() const { return m_error; }
    // Whether the body has returned (or failed) by now.
    bool ended() const { return m_ended; }

private:
    std::unique_ptr<TDM> m_dm;
    MasterLists m_lists;
    engine::Statements m_statements;
    std::thread m_thread;
    QString m_error;
    std::atomic<bool> m_ended{false};
};
