#include "tcprelay_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// One client connection and its connection to the server.
struct Pair {
    int client = -1;
    int server = -1;
    bool open() const { return client >= 0 && server >= 0; }
    void close()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        // Resetting both descriptors to -1 makes a second close() harmless and makes open() false,
        // which is how run() drops the pair.
        client = server = -1;
    }
};

// Copies what one side has to the other; false when either side is done.
bool forward(int from, int to)
{
    char buf[65536];
    const ssize_t n = ::read(from, buf, sizeof buf);
    // A read of 0 is the peer's end of stream and -1 is an error; either one ends the pair.
    if (n <= 0)
        return false;
    // write may take only part of the buffer, so the loop repeats until all n bytes are sent.
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(to, buf + done, size_t(n - done));
        if (w <= 0)
            return false;
        done += w;
    }
    return true;
}

} // namespace

TcpRelay::TcpRelay(std::uint16_t targetPort, std::chrono::milliseconds lifetime) : m_targetPort(targetPort)
{
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);   // any free port
    socklen_t len = sizeof a;
    // The listener is bound to port 0, so getsockname reads back the port the kernel chose. If any
    // step fails, m_port stays 0, isListening() is false and no thread starts.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::listen(m_listener, 8) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(a.sin_port);
    const auto deadline = std::chrono::steady_clock::now() + lifetime;
    m_thread = std::thread([this, deadline] { run(deadline); });
}

TcpRelay::~TcpRelay()
{
    stop();
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void TcpRelay::stop()
{
    m_stop = true;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
}

void TcpRelay::run(std::chrono::steady_clock::time_point deadline)
{
    std::vector<Pair> pairs;
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
        // Silent: only the listener and the wake-up pipe are watched, so
        // nothing is read from or written to the connections any more.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        if (!m_silent)
            for (const Pair &p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        // The 100 ms timeout rechecks the deadline and m_stop at least that often. A timeout or
        // error returns to the top of the loop.
        if (::poll(fds.data(), fds.size(), 100) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in to = loopback(m_targetPort);
                if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0) {
                    // A new pair is appended past the entries already in fds, so the indexes in
                    // the loop below still match the older pairs.
                    pairs.push_back({client, server});
                    ++m_accepted;
                } else {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                }
            }
        }
        // Entries 2 and 3 belong to pairs[0], 4 and 5 to pairs[1], and so on. When silenced, fds
        // has only two entries and nothing is forwarded.
        for (size_t i = 2; i + 1 < fds.size(); i += 2) {
            Pair &p = pairs[(i - 2) / 2];
            // POLLHUP and POLLERR also trigger a read, which then fails, so the pair is closed.
            const bool fromClient = fds[i].revents & (POLLIN | POLLHUP | POLLERR);
            const bool fromServer = fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR);
            if ((fromClient && !forward(p.client, p.server)) || (fromServer && !forward(p.server, p.client)))
                p.close();
        }
        // Closed pairs are removed only after the loop, so the indexes stay valid while it runs.
        std::erase_if(pairs, [](const Pair &p) { return !p.open(); });
    }
    for (Pair &p : pairs)
        p.close();
    ::close(m_listener);
    m_listener = -1;
}
