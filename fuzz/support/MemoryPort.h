#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <utility>

namespace vtr::fuzz {

// A duplex byte device standing in for a serial line: the target feeds what the client sends
// and reads what the product wrote back.
class MemoryPort : public QIODevice
{
public:
    MemoryPort() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }

    void feed(const QByteArray& bytes) { m_input += bytes; }
    QByteArray takeWritten() { return std::exchange(m_written, QByteArray()); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_input.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_input.size());
        std::copy_n(m_input.constData(), n, data);
        m_input.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_written.append(data, int(size));
        return size;
    }

private:
    QByteArray m_input;
    QByteArray m_written;
};

} // namespace vtr::fuzz
