/*
 * Remembers one receive and one transmit antenna index per band and keeps the receive side in step
 * with the AntSwitcher. setBand() puts a band's remembered index into the switcher, and the
 * switcher's change signals write new choices back under the current band. HF and VHF share one
 * receive map; m_vhf decides which selector counts. setBandCount() has to come before
 * readSettings(), which reads only that many bands.
 */
#include "AntSaver.h"

#include "AntSwitcher.h"
#include "CheckedConnect.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

constexpr uint kMaxRxBand = 15;
constexpr uint kMaxRxIndex = 6;
constexpr uint kMaxTxIndex = 20;

const QString kGroup = QStringLiteral("AntSaver");
const QString kRxKey = QStringLiteral("Band_");
const QString kTxKey = QStringLiteral("TxBand_");

} // namespace

QPointer<AntSaver> AntSaver::s_instance;

AntSaver *AntSaver::instance()
{
    // The application object owns the saver; when it deletes the saver, the QPointer turns null by
    // itself.
    if (!s_instance)
        s_instance = new AntSaver(AntSwitcher::instance(), QCoreApplication::instance());
    return s_instance;
}

AntSaver::AntSaver(AntSwitcher *switcher, QObject *parent) : QObject(parent), m_switcher(switcher)
{
    CHECKED_CONNECT(switcher, SIGNAL(rxHfChanged(int)), this, SLOT(onHfIndexChanged(int)));
    CHECKED_CONNECT(switcher, SIGNAL(rxVhfChanged(int)), this, SLOT(onVhfIndexChanged(int)));
}

bool AntSaver::isRxAntOn() const
{
    return m_switcher && m_switcher->isRxAntOn();
}

void AntSaver::setBandCount(int count)
{
    if (count == m_bandCount)
        return;
    m_bandCount = count;
    m_currentBand = 0;
}

// Only sets which selector is used; the switcher changes at the next setBand(), which needs
// 'force' if the band stays the same.
void AntSaver::setVhf(bool state)
{
    if (state != m_vhf)
        m_vhf = state;
}

void AntSaver::setBand(uint band, bool force)
{
    if (isRxAntOn())
        return;
    if (!force && (band == uint(m_currentBand) || m_bandCount == 0 || !inBandRange(band)))
        return;
    // Set before the selector moves, because the slots below store under m_currentBand; otherwise
    // the old band would take the new band's index.
    m_currentBand = int(band);

    const auto stored = m_rxAntennas.find(band);
    if (stored == m_rxAntennas.end()) {
        // On its first visit a band takes over the antenna now selected: with HF index 2 selected,
        // band 5 is stored as 2 and gets 2 back later.
        int &entry = m_rxAntennas[band];
        if (m_switcher)
            entry = m_vhf ? m_switcher->rxVhfIndex() : m_switcher->rxHfIndex();
    } else if (m_switcher) {
        // A change of the selector comes back through the slots below with the same index.
        if (m_vhf)
            m_switcher->setRxVhfIndex(stored->second);
        else
            m_switcher->setRxHfIndex(stored->second);
    }
}

void AntSaver::onHfIndexChanged(int index)
{
    if (!isRxAntOn() && m_bandCount != 0 && !m_vhf)
        m_rxAntennas[uint(m_currentBand)] = index;
}

void AntSaver::onVhfIndexChanged(int index)
{
    // RX ANT moves only the HF reception.
    if (m_bandCount != 0 && m_vhf)
        m_rxAntennas[uint(m_currentBand)] = index;
}

void AntSaver::setRxAnt(uint band, uint index)
{
    if (band > kMaxRxBand || index > kMaxRxIndex || isRxAntOn() || !inBandRange(band))
        return;
    // Changes the memory only; the selector follows when setBand() next applies this band.
    int &entry = m_rxAntennas[band];
    if (entry != int(index))
        entry = int(index);
}

void AntSaver::setTxAnt(uint band, int index)
{
    if (!inBandRange(band))
        return;
    // A new entry starts at 0, so setting 0 for a new band emits nothing.
    int &entry = m_txAntennas[band];
    if (entry == index)
        return;
    entry = index;
    emit txStateChanged();
}

int AntSaver::txAnt(uint band)
{
    // Looking up a band creates its entry, and an index above 20 is corrected in the map itself,
    // so writeSettings() then stores the 0.
    int &entry = m_txAntennas[band];
    if (uint(entry) > kMaxTxIndex) // a negative index too
        entry = 0;
    return entry;
}

static void readBands(QSettings *settings, const QString &key, int count, std::map<uint, int> &into)
{
    for (int band = 0; band < count; ++band) {
        bool ok = false;
        const int index = settings->value(key + QString::number(band), -1).toInt(&ok);
        into[uint(band)] = ok && index >= 0 ? index : 0;
    }
}

static void writeBands(QSettings *settings, const QString &key, const std::map<uint, int> &from)
{
    for (const auto &[band, index] : from)
        settings->setValue(key + QString::number(band), uint(index));
}

void AntSaver::readSettings(QSettings *settings)
{
    settings->beginGroup(kGroup);
    readBands(settings, kRxKey, m_bandCount, m_rxAntennas);
    readBands(settings, kTxKey, m_bandCount, m_txAntennas);
    settings->endGroup();
}

void AntSaver::writeSettings(QSettings *settings)
{
    // Unsigned, as stored files have it: -1 reads back as 0.
    settings->beginGroup(kGroup);
    writeBands(settings, kRxKey, m_rxAntennas);
    writeBands(settings, kTxKey, m_txAntennas);
    settings->endGroup();
}
