#pragma once

// What the stress program's clients did in one round, and its summary.
//
// Every entry is one action of one client: a movement (one transaction,
// its runs again after a refusal of concurrent work included) or a master-data
// save (the editor's "Ment", or a change of a collector's make-up). A
// refusal is the text the user would have read; empty when it went through.

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace bench {

struct StressAction {
    QString kind;
    qint64 ms = 0;
    qint64 endMs = 0;   // since the round started
    int attempts = 0;   // transactions begun (movements only)
    bool masterData = false;
    bool rename = false;
    bool inUse = false;   // a master-data save of something the movements use
    QString refusal;
};

// Words only the server writes: a message carrying one showed the server's text.
inline bool LooksLikeServerText(const QString &text)
{
    for (const char *word : {"violation", "deadlock", "conflict", "lock time", "Unable", "update", "Error", "error",
                             "constraint", "request", "Table", "unknown", "Your user", "I/O", "transaction",
                             "concurrent", "attempt", "failed", "validation"})
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

// A refusal's text with its varying parts (what is in quotes or in
// parentheses: a place, a name) left out.
inline QString RefusalKind(const QString &text)
{
    QString kind = text.simplified();
    kind.replace(QRegularExpression(QStringLiteral("\"[^\"]*\"")), QStringLiteral("\"…\""));
    kind.replace(QRegularExpression(QStringLiteral("\\([^)]{2,}\\)")), QStringLiteral("(…)"));
    return kind.left(140);
}

class StressFigures {
public:
    explicit StressFigures(const QElapsedTimer &clock) : m_clock(clock) {}

    void add(StressAction a)
    {
        a.endMs = m_clock.elapsed();
        std::lock_guard<std::mutex> g(m_lock);
        m_actions.push_back(std::move(a));
    }

    // Prints the round's figures; the invariant problems are the stock check's lines.
    void print(const QStringList &invariantProblems) const
    {
        std::lock_guard<std::mutex> g(m_lock);
        std::vector<const StressAction *> moves, saves;
        for (const StressAction &a : m_actions)
            (a.masterData ? saves : moves).push_back(&a);
        printMovements(moves);
        if (!saves.empty())
            printSaves(saves);
        const QString server = firstServerText();
        std::printf("  server text in an error: %s\n",
                    server.isEmpty() ? "none" : qPrintable(QStringLiteral("yes: ") + server.left(200)));
        std::printf("  invariants: %s\n",
                    invariantProblems.isEmpty() ? "hold"
                                                : qPrintable(QStringLiteral("%1 problems").arg(invariantProblems.size())));
        for (int i = 0; i < invariantProblems.size() && i < 5; ++i)
            std::printf("    %s\n", qPrintable(invariantProblems[i]));
        std::fflush(stdout);
    }

private:
    static void printRefusals(const std::vector<const StressAction *> &actions)
    {
        std::map<QString, int> refusals;
        for (const StressAction *a : actions)
            if (!a->refusal.isEmpty())
                ++refusals[RefusalKind(a->refusal)];
        for (const auto &[text, n] : refusals)
            std::printf("    refused %5d x %s\n", n, qPrintable(text));
    }

    static qint64 overOneSecond(const std::vector<const StressAction *> &actions)
    {
        return std::count_if(actions.begin(), actions.end(), [](const StressAction *a) { return a->ms > 1000; });
    }

    static const StressAction *slowest(const std::vector<const StressAction *> &actions)
    {
        const auto it = std::max_element(actions.begin(), actions.end(),
                                         [](const StressAction *a, const StressAction *b) { return a->ms < b->ms; });
        return it == actions.end() ? nullptr : *it;
    }

    void printMovements(const std::vector<const StressAction *> &moves) const
    {
        int done = 0, attempts = 0;
        for (const StressAction *a : moves) {
            done += a->refusal.isEmpty() ? 1 : 0;
            attempts += a->attempts;
        }
        std::printf("  movements %zu, done %d, refused %zu; transactions begun %d\n", moves.size(), done,
                    moves.size() - size_t(done), attempts);
        printRefusals(moves);
        if (const StressAction *s = slowest(moves))
            std::printf("  slowest movement %lld ms (%s, %d transactions%s%s)\n", (long long)s->ms,
                        qPrintable(s->kind), s->attempts, s->refusal.isEmpty() ? "" : ", refused: ",
                        qPrintable(RefusalKind(s->refusal)));
        std::printf("  movements over 1 s: %lld; longest time no movement ended: %lld ms\n",
                    (long long)overOneSecond(moves), (long long)longestStill(moves));
    }

    void printSaves(const std::vector<const StressAction *> &saves) const
    {
        std::map<QString, std::vector<const StressAction *>> byKind;
        for (const StressAction *a : saves)
            byKind[a->kind].push_back(a);
        std::vector<const StressAction *> unused, renames;
        for (const StressAction *a : saves) {
            if (!a->inUse)
                unused.push_back(a);
            if (a->rename)
                renames.push_back(a);
        }
        const auto savedOf = [](const std::vector<const StressAction *> &v) {
            return std::count_if(v.begin(), v.end(), [](const StressAction *a) { return a->refusal.isEmpty(); });
        };
        const StressAction *s = slowest(saves);
        std::printf("  master-data saves %zu, saved %lld; slowest %lld ms (%s); over 1 s: %lld, of them of what "
                    "no movement uses: %lld\n",
                    saves.size(), (long long)savedOf(saves), (long long)(s ? s->ms : 0),
                    s ? qPrintable(s->kind) : "", (long long)overOneSecond(saves), (long long)overOneSecond(unused));
        std::printf("  renames saved %lld, refused %lld\n", (long long)savedOf(renames),
                    (long long)(qint64(renames.size()) - savedOf(renames)));
        for (const auto &[kind, v] : byKind) {
            std::vector<qint64> ms;
            for (const StressAction *a : v)
                ms.push_back(a->ms);
            std::sort(ms.begin(), ms.end());
            std::printf("    %-34s %3zu saves, %3lld saved, median %6lld ms, slowest %6lld ms, over 1 s %lld\n",
                        qPrintable(kind), v.size(), (long long)savedOf(v), (long long)ms[ms.size() / 2],
                        (long long)ms.back(), (long long)overOneSecond(v));
        }
        printRefusals(saves);
    }

    // The longest stretch of the round in which no movement ended: all
    // clients standing still at once.
    static qint64 longestStill(const std::vector<const StressAction *> &moves)
    {
        std::vector<qint64> ends;
        for (const StressAction *a : moves)
            ends.push_back(a->endMs);
        std::sort(ends.begin(), ends.end());
        qint64 longest = 0;
        for (size_t i = 1; i < ends.size(); ++i)
            longest = std::max(longest, ends[i] - ends[i - 1]);
        return longest;
    }

    QString firstServerText() const
    {
        for (const StressAction &a : m_actions)
            if (!a.refusal.isEmpty() && LooksLikeServerText(a.refusal))
                return a.refusal.simplified();
        return QString();
    }

    const QElapsedTimer &m_clock;
    mutable std::mutex m_lock;
    std::vector<StressAction> m_actions;
};

} // namespace bench
