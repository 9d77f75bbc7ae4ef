#pragma once

// A slow network link between a client and an LDAP server on this machine:
// a TCP relay on a loopback port that holds every chunk it reads for a fixed
// delay before it passes it on, in each direction. A new connection is
// still "connecting" for one round trip (twice the delay): what the client
// sends meanwhile leaves when the connection is up, as it would after the
// TCP handshake on a real link.
//
// For each request the relay notes when it left the client and when the
// final response to it (not a search entry or reference) reached the
// client: the round trip the client had to wait for. It splits both streams
// into LDAP messages by their BER length.
//
// Loopback only, one connection at a time, at most kMaxConnections of them;
// the relay stops by itself after kIdle without a connection, and at
// destruction.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDelayedLink {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxConnections = 1000;
    static constexpr std::chrono::seconds kIdle{60};

    struct SRequest {
        int nMessageId = 0;
        int nOperation = 0;  // the protocolOp tag, 0x60 bind, 0x63 search, 0x42 unbind, ...
        Clock::time_point sent;
        Clock::time_point answered;
        bool bAnswered = false;
    };
    struct SConnection {
        Clock::time_point accepted;
        std::vector<SRequest> requests;
    };

    CDelayedLink(const std::string& serverAddress, int serverPort, std::chrono::milliseconds delay)
        : m_delay(delay)
    {
        m_server.sin_family = AF_INET;
        m_server.sin_port = htons(static_cast<std::uint16_t>(serverPort));
        inet_pton(AF_INET, serverAddress.c_str(), &m_server.sin_addr);
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof any;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&any), length) != 0 ||
            listen(m_listener, 4) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&any), &length) != 0 ||
            pipe(m_wake) != 0)
            return;
        m_nPort = ntohs(any.sin_port);
        m_thread = std::thread([this] { Run(); });
    }

    ~CDelayedLink()
    {
        if (m_thread.joinable()) {
            const char stop = 's';
            [[maybe_unused]] const ssize_t written = write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (const int fd : {m_listener, m_wake[0], m_wake[1]}) {
            if (fd >= 0)
                close(fd);
        }
    }

    CDelayedLink(const CDelayedLink&) = delete;
    CDelayedLink& operator=(const CDelayedLink&) = delete;

    // 0 when the relay could not start.
    int Port() const { return m_nPort; }
    std::chrono::milliseconds Delay() const { return m_delay; }

    // The record of the next connection once both ends have closed it;
    // false when none closed within timeout.
    bool TakeConnection(SConnection& connection, std::chrono::seconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_done.wait_for(lock, timeout, [this] { return !m_closed.empty(); }))
            return false;
        connection = std::move(m_closed.front());
        m_closed.pop_front();
        return true;
    }

private:
    // One direction's bytes, each chunk with the moment it is passed on.
    struct SChunk {
        Clock::time_point due;
        std::string bytes;
    };

    // Splits a stream into LDAP messages: SEQUENCE, length, messageID, protocolOp.
    class CMessageSplitter {
    public:
        void Feed(const std::string& bytes, const std::function<void(int, int)>& onMessage)
        {
            m_buffer += bytes;
            std::size_t at = 0;
            for (;;) {
                const std::size_t left = m_buffer.size() - at;
                const auto* b = reinterpret_cast<const unsigned char*>(m_buffer.data() + at);
                if (left < 2)
                    break;
                std::size_t header = 2;
                std::size_t length = b[1];
                if (length & 0x80) {
                    const std::size_t n = length & 0x7f;
                    if (n == 0 || n > 4 || left < 2 + n)
                        break;
                    length = 0;
                    for (std::size_t i = 0; i < n; ++i)
                        length = (length << 8) | b[2 + i];
                    header += n;
                }
                if (left < header + length)
                    break;
                // messageID: INTEGER with a short length, then the op's tag.
                const std::size_t idLength = b[header + 1];
                int id = 0;
                for (std::size_t i = 0; i < idLength; ++i)
                    id = (id << 8) | b[header + 2 + i];
                onMessage(id, b[header + 2 + idLength]);
                at += header + length;
            }
            m_buffer.erase(0, at);
        }

    private:
        std::string m_buffer;
    };

    static bool IsFinalResponse(int op)
    {
        // Bind, search done, modify, add, delete, modify DN, compare, extended.
        return op == 0x61 || op == 0x65 || op == 0x67 || op == 0x69 || op == 0x6b || op == 0x6d || op == 0x6f ||
               op == 0x78;
    }

    // A chunk goes out when it is due: the link adds its delay, and no wait
    // for the other end's acknowledgement of the chunk before.
    static void NoDelay(int fd)
    {
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }

    static bool WriteAll(int fd, const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    void Run()
    {
        for (int served = 0; served < kMaxConnections; ++served) {
            pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            const int ready = poll(waiting, 2, static_cast<int>(std::chrono::milliseconds(kIdle).count()));
            if (ready <= 0 || (waiting[1].revents & POLLIN))
                return;
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            SConnection record;
            record.accepted = Clock::now();
            NoDelay(client);
            const bool bStopped = Relay(client, record);
            close(client);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_closed.push_back(std::move(record));
            }
            m_done.notify_all();
            if (bStopped)
                return;
        }
    }

    // True when the relay was told to stop.
    bool Relay(int client, SConnection& record)
    {
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        if (server < 0)
            return false;
        if (connect(server, reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server) != 0) {
            close(server);
            return false;
        }
        NoDelay(server);
        const Clock::time_point up = record.accepted + 2 * m_delay;
        std::deque<SChunk> toServer;
        std::deque<SChunk> toClient;
        CMessageSplitter requests;
        CMessageSplitter responses;
        bool bClientOpen = true;
        bool bServerOpen = true;
        bool bStopped = false;
        char buffer[65536];
        while (!bStopped) {
            Clock::time_point now = Clock::now();
            while (!toServer.empty() && toServer.front().due <= now) {
                bServerOpen = bServerOpen && WriteAll(server, toServer.front().bytes);
                toServer.pop_front();
            }
            while (!toClient.empty() && toClient.front().due <= now) {
                const SChunk& chunk = toClient.front();
                bClientOpen = bClientOpen && WriteAll(client, chunk.bytes);
                const Clock::time_point delivered = Clock::now();
                responses.Feed(chunk.bytes, [&record, delivered](int id, int op) {
                    if (!IsFinalResponse(op))
                        return;
                    for (SRequest& request : record.requests) {
                        if (request.nMessageId == id && !request.bAnswered) {
                            request.answered = delivered;
                            request.bAnswered = true;
                            break;
                        }
                    }
                });
                toClient.pop_front();
            }
            if ((!bClientOpen && toServer.empty()) || (!bServerOpen && toClient.empty()))
                break;

            pollfd fds[3] = {{bClientOpen ? client : -1, POLLIN, 0},
                             {bServerOpen ? server : -1, POLLIN, 0},
                             {m_wake[0], POLLIN, 0}};
            Clock::time_point next = now + std::chrono::seconds(1);
            if (!toServer.empty())
                next = std::min(next, toServer.front().due);
            if (!toClient.empty())
                next = std::min(next, toClient.front().due);
            const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(next - now);
            const timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                                   static_cast<long>(wait.count() % 1000000000)};
            if (ppoll(fds, 3, &timeout, nullptr) < 0)
                break;
            now = Clock::now();
            if (fds[2].revents & POLLIN)
                bStopped = true;
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    bClientOpen = false;
                } else {
                    const Clock::time_point sent = std::max(now, up);
                    std::string bytes(buffer, static_cast<std::size_t>(n));
                    requests.Feed(bytes, [&record, sent](int id, int op) {
                        record.requests.push_back(SRequest{id, op, sent, {}, false});
                    });
                    toServer.push_back(SChunk{sent + m_delay, std::move(bytes)});
                }
            }
            if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = recv(server, buffer, sizeof buffer, 0);
                if (n <= 0)
                    bServerOpen = false;
                else
                    toClient.push_back(SChunk{now + m_delay, std::string(buffer, static_cast<std::size_t>(n))});
            }
        }
        close(server);
        return bStopped;
    }

    std::chrono::milliseconds m_delay;
    sockaddr_in m_server{};
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    int m_nPort = 0;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<SConnection> m_closed;
    std::thread m_thread;
};
