#pragma once

// A TCP relay on 127.0.0.1 between a client and a server port of this
// machine, for tests that need a network that goes silent: after silence()
// it forwards nothing more in either direction and closes nothing, as a
// network that stops answering without a reset. It ends by itself at its
// deadline (or when destroyed), closing every connection it holds.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class TcpRelay {
public:
    TcpRelay(std::uint16_t targetPort, std::chrono::milliseconds lifetime);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    bool isListening() const { return m_port != 0; }
    std::uint16_t port() const { return m_port; }   // where the client connects
    int connectionsAccepted() const { return m_accepted.load(); }
    void silence() { m_silent = true; }
    // Ends the relay now: every connection it holds is closed.
    void stop();

private:
    void run(std::chrono::steady_clock::time_point deadline);

    std::uint16_t m_targetPort;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};
