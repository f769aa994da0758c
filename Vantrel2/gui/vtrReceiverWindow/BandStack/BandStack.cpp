/*
 * Routes a band choice to the item that holds the band's entries and relays what the items
 * announce. init builds the items; before it, lookups find nothing and the calls have no effect.
 * Choosing another band announces only its entry number, while choosing the current one again
 * steps its item, whose state and number then pass through this object's signals.
 */
#include "BandStack.h"

#include "CheckedConnect.h"

#include <QSettings>

namespace {

const QString kGroupPrefix = QStringLiteral("stack_");

BandStackParam stored(double centerFreq, double filterFreq, int modulation)
{
    BandStackParam p;
    p.centerFreq = centerFreq;
    p.filterFreq = filterFreq;
    p.modulation = modulation;
    return p;
}

} // namespace

BandStack::BandStack()
{
    // The name has to match the one in the SIGNAL strings, so that Qt can copy the argument for a
    // queued connection.
    qRegisterMetaType<BandStackParam>("BandStackParam");
}

BandStack::~BandStack() = default;

void BandStack::init(const QList<DeviceFunctionsAbstract::AmatureBand>& bands)
{
    // This deletes the old items, so pointers obtained from item() before the call are no longer
    // valid.
    m_items.clear();
    m_items.reserve(size_t(bands.size()));
    for (const DeviceFunctionsAbstract::AmatureBand& band : bands) {
        auto item = std::make_unique<BandStackItem>(band.lower, band.upper, band.name);
        CHECKED_CONNECT(item.get(), SIGNAL(state(BandStackParam)), this, SIGNAL(state(BandStackParam)));
        CHECKED_CONNECT(item.get(), SIGNAL(currentId(int)), this, SIGNAL(currentId(int)));
        m_items.push_back(std::move(item));
    }
}

void BandStack::resetBand(const QString& name, double centerFreq, double filterFreq, int modulation)
{
    BandStackItem* item = find(name);
    if (!item)
        return;
    const BandStackParam p = stored(centerFreq, filterFreq, modulation);
    item->setBandDefault(p);
    // A reference to the item's own list: it has to be back at kEntries records on return, because
    // next() and writeSettings index it without a size check.
    QList<BandStackParam>& entries = item->entries();
    entries.clear();
    for (int i = 0; i < BandStackItem::kEntries; ++i)
        entries.append(p);
}

void BandStack::setEntry(int index, const QString& name, double centerFreq, double filterFreq, int modulation)
{
    BandStackItem* item = find(name);
    if (!item || index < 0 || index >= BandStackItem::kEntries)
        return;
    item->entries()[index] = stored(centerFreq, filterFreq, modulation);
}

void BandStack::selectBand(int band)
{
    BandStackItem* selected = item(band);
    if (!selected)
        return;
    // With band 2 current at entry 0, choosing band 2 again moves it to entry 1 and announces
    // number 2.
    if (band == m_currentBand) {
        selected->next();
        return;
    }
    m_currentBand = band;
    emit currentId(selected->current() + 1);
}

void BandStack::onBandChanged(int band)
{
    // The band buttons are built from the same band list; an index beyond it (no bands yet) is
    // left alone.
    BandStackItem* selected = item(band);
    if (!selected)
        return;
    m_currentBand = band;
    // Unlike selectBand, a repeated call for the same band does not step its entries.
    emit currentId(selected->current() + 1);
}

void BandStack::onSwitchStack()
{
    if (BandStackItem* current = item(m_currentBand))
        current->next();
}

int BandStack::stackId(int band) const
{
    const BandStackItem* selected = item(band);
    return selected ? selected->current() + 1 : 1;
}

int BandStack::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->name() == name)
            return int(i);
    return -1;
}

BandStackItem* BandStack::item(int band) const
{
    // The range test also turns the -1 that indexOf gives for an unknown name into null, which
    // find relies on.
    return band >= 0 && band < count() ? m_items[size_t(band)].get() : nullptr;
}

BandStackItem* BandStack::find(const QString& name) const
{
    return item(indexOf(name));
}

void BandStack::writeSettings(QSettings* settings) const
{
    for (const auto& item : m_items) {
        // Groups go by name, not position, so entries follow their band when the list order
        // changes.
        settings->beginGroup(kGroupPrefix + item->name());
        item->writeSettings(settings);
        settings->endGroup();
    }
}

void BandStack::readSettings(QSettings* settings)
{
    for (const auto& item : m_items) {
        settings->beginGroup(kGroupPrefix + item->name());
        item->readSettings(settings);
        settings->endGroup();
    }
}
