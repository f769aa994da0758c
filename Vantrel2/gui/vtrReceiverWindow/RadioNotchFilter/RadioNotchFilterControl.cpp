/*
 * Holds each band's manual notches and its overall switch, and announces changes by signal.
 * m_bands and m_active run in parallel, one entry per band, and setBandCount sizes both. It has to
 * come before readSettings, which loads only bands that exist. Band or filter numbers out of range
 * are ignored by the setters, and the getters answer them with false and zeros.
 */
#include "RadioNotchFilterControl.h"

#include <QSettings>
#include <QtMath>

namespace {

const QString kGroup = QStringLiteral("RadioNotchFilter");

QString bandGroup(size_t band)
{
    return QStringLiteral("band%1").arg(band);
}

} // namespace

RadioNotchFilterControl* RadioNotchFilterControl::instance()
{
    // Lives on the heap and so outlasts the destruction of static objects at exit.
    static RadioNotchFilterControl* control = new RadioNotchFilterControl;
    return control;
}

RadioNotchFilterControl::RadioNotchFilterControl(QObject* parent)
    : RadioNotchFilterControlAbstract(parent)
{
    // The signals carry size_t and may be queued to the device's signal-processing thread.
    qRegisterMetaType<size_t>("size_t");
}

void RadioNotchFilterControl::setBandCount(size_t count)
{
    // An equal count keeps the settings. Another count resets every band, not just new ones, to
    // the defaults, without a signal: going from 2 to 3 also clears bands 0 and 1.
    if (count == m_bands.size())
        return;
    m_bands.assign(count, NotchBand());
    m_active.assign(count, false);
}

size_t RadioNotchFilterControl::bandCount() const
{
    return m_bands.size();
}

size_t RadioNotchFilterControl::filterCount() const
{
    return NotchBand::kFilters;
}

void RadioNotchFilterControl::setEnableFilters(size_t band, bool state)
{
    if (band >= m_active.size() || m_active[band] == state)
        return;
    m_active[band] = state;
    emit enableFiltersChanged(band, state);
}

bool RadioNotchFilterControl::enableFilters(size_t band) const
{
    return band < m_active.size() && m_active[band];
}

void RadioNotchFilterControl::setParam(size_t band, size_t id, bool enable, double freq, double width)
{
    if (band >= m_bands.size() || id >= filterCount())
        return;
    NotchBand& notches = m_bands[band];
    // qFuzzyCompare is relative, about one part in 10^12, so at 1900000 Hz a step of 0.1 Hz still
    // counts as a change.
    if (notches.enable[id] == enable && qFuzzyCompare(notches.frequency[id], freq)
        && qFuzzyCompare(notches.width[id], width))
        return;
    notches.enable[id] = enable;
    notches.frequency[id] = freq;
    notches.width[id] = width;
    emit paramChanged(band, id, enable, freq, width);
    // Repeats the band's switch, itself unchanged, after each changed notch.
    emit enableFiltersChanged(band, m_active[band]);
}

std::tuple<bool, double, double> RadioNotchFilterControl::param(size_t band, size_t id) const
{
    if (band >= m_bands.size() || id >= filterCount())
        return {false, 0.0, 0.0};
    const NotchBand& notches = m_bands[band];
    return {notches.enable[id], notches.frequency[id], notches.width[id]};
}

void RadioNotchFilterControl::writeSettings(QSettings* settings) const
{
    settings->beginGroup(kGroup);
    for (size_t band = 0; band < m_bands.size(); ++band) {
        const NotchBand& notches = m_bands[band];
        settings->beginGroup(bandGroup(band));
        settings->setValue(QStringLiteral("active"), int(m_active[band]));
        for (int k = 0; k < NotchBand::kFilters; ++k) {
            settings->setValue(QStringLiteral("enable%1").arg(k), int(notches.enable[k]));
            // Stored as whole hertz; the cast drops the fraction, so 1900000.7 becomes 1900000.
            settings->setValue(QStringLiteral("frequency%1").arg(k), qint64(notches.frequency[k]));
            settings->setValue(QStringLiteral("width%1").arg(k), qint64(notches.width[k]));
        }
        settings->endGroup();
    }
    settings->endGroup();
}

void RadioNotchFilterControl::readSettings(QSettings* settings)
{
    settings->beginGroup(kGroup);
    for (size_t band = 0; band < m_bands.size(); ++band) {
        NotchBand& notches = m_bands[band];
        settings->beginGroup(bandGroup(band));
        for (int k = 0; k < NotchBand::kFilters; ++k) {
            const bool enable = settings->value(QStringLiteral("enable%1").arg(k), 0).toInt() != 0;
            // The negative defaults mark a missing value and fail the tests below, as does
            // unreadable text, which converts to 0.
            const qint64 freq = settings->value(QStringLiteral("frequency%1").arg(k), -1).toLongLong();
            // Widths are held to 50 to 5000 Hz: 10 becomes 50, 9000 becomes 5000.
            const qint64 width = settings->value(QStringLiteral("width%1").arg(k), -200).toLongLong();
            notches.enable[k] = enable;
            if (freq > 0)
                notches.frequency[k] = double(freq);
            // Like the frequency, a width that was never stored keeps the preset one.
            if (width > 0)
                notches.width[k] = double(qMax<qint64>(qMin<qint64>(width, 5000), 50));
            emit paramChanged(band, size_t(k), enable, notches.frequency[k], notches.width[k]);
        }
        // Read after the notches, so all eight are announced before the switch; both signals go
        // out even if nothing changed.
        m_active[band] = settings->value(QStringLiteral("active"), 0).toInt() != 0;
        emit enableFiltersChanged(band, m_active[band]);
        settings->endGroup();
    }
    settings->endGroup();
}
