#include "LastWords.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace vtr {

namespace {

// Opened on first use and kept to the end of the process, so the handler never meets a closed
// descriptor; the buffer is written only while 'length' is 0.
std::mutex g_lock;
int g_socket = -1;
char g_datagram[kLastWordsMax];
sockaddr_in g_to{};
std::atomic<int> g_length{0};

} // namespace

bool prepareLastWords(const QByteArray& datagram, quint32 ipv4, quint16 port)
{
    if (datagram.isEmpty() || datagram.size() > kLastWordsMax)
        return false;
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_socket < 0)
        g_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (g_socket < 0)
        return false;
    g_length.store(0, std::memory_order_release);
    std::memcpy(g_datagram, datagram.constData(), std::size_t(datagram.size()));
    g_to = sockaddr_in{};
    g_to.sin_family = AF_INET;
    g_to.sin_port = htons(port);
    g_to.sin_addr.s_addr = htonl(ipv4);
    g_length.store(datagram.size(), std::memory_order_release);
    return true;
}

void withdrawLastWords()
{
    g_length.store(0, std::memory_order_release);
}

void sendLastWords()
{
    const int length = g_length.load(std::memory_order_acquire);
    if (length > 0 && g_socket >= 0)
        ::sendto(g_socket, g_datagram, std::size_t(length), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&g_to),
                 sizeof(g_to));
}

} // namespace vtr
