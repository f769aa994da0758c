#pragma once

#include "SimRadio.h"
#include "SimStream.h"

#include <QHostAddress>
#include <QUdpSocket>

#include <random>

namespace vtr::test {

// Starts the simulated radio on 'address' with its stream (when given) on the next port: on
// 'preferred' when both are free, else on the first free pair of a few tried at random below the
// system's ephemeral ports. Two runs of the same tests at once (two builds on one machine) take
// their radios apart. Returns the command port, or 0 when no pair could be had. Without a stream
// the next port is only looked at, for a stream the caller starts itself.
inline quint16 startRadioOnFreePorts(vtr::sim::SimRadio& radio, vtr::sim::SimStream* stream,
                                     const QHostAddress& address, quint16 preferred)
{
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pair(10000, 15999);
    quint16 port = preferred;
    for (int attempt = 0; attempt < 50; ++attempt, port = quint16(2 * pair(random))) {
        if (!stream) {
            QUdpSocket probe;
            if (!probe.bind(address, quint16(port + 1), QAbstractSocket::DontShareAddress))
                continue;
        }
        if (!radio.start(address, port))
            continue;
        if (!stream || stream->start(address, quint16(port + 1)))
            return port;
        radio.stop();
    }
    return 0;
}

} // namespace vtr::test
