/*
 * Gives the signal-processing tests a scoped capture of Qt log messages and a repeatable random
 * signal. While a capture lives, a static handler finds it through one shared pointer and stores
 * each message instead of passing it on; the destructor puts back the handler that was installed
 * before. That pointer holds a single object, so captures must not overlap.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace dsptest {

// Collects every Qt message while alive.
class MessageCapture {
public:
    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    const QStringList& messages() const { return m_messages; }
    bool contains(const QString& text) const
    {
        for (const QString& m : m_messages)
            if (m.contains(text))
                return true;
        return false;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        if (s_current)
            s_current->m_messages << msg;
    }
    static inline MessageCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

inline std::vector<std::complex<double>> randomSignal(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<std::complex<double>> v(static_cast<std::size_t>(n));
    // The braces evaluate left to right, so the real part takes the earlier draw.
    for (auto& x : v)
        x = {d(gen), d(gen)};
    return v;
}

} // namespace dsptest
