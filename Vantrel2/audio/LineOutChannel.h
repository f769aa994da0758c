/*
 * Declares a channel whose two outputs, sound card and WAV file, open and close independently but
 * take their audio through one LineOutPump. The pump also answers whether an output is open, so
 * the two devices are not asked. The settings page is held weakly because its lifetime is decided
 * by the widgets around it.
 */
#pragma once

#include "CwParam.h"
#include "LineOutAbstract.h"
#include "LineOutPump.h"

#include <QPointer>

#include <memory>
#include <vector>

class CwCoreManagerAbstract;
class LineOutChannelOptions;
class LineOutDeviceAbstract;
class SoundDeviceManagerAbstract;

// The line-out channel of one transceiver: the source's audio to a sound card and to WAV files,
// each switched on its own, each with a CW core that mixes in the local CW tone.
class LineOutChannel final : public LineOutAbstract
{
    Q_OBJECT

public:
    enum LineoutType { SoundCard = 0, WaveFile = 1 };
    Q_ENUM(LineoutType)

    LineOutChannel(unsigned index, SoundDeviceManagerAbstract* devices, CwCoreManagerAbstract* cores,
        QObject* parent = nullptr);
    ~LineOutChannel() override;

    void setSource(SoundCallback source) override;
    bool isOpened() override { return isOpenedSC() || isOpenedWave(); }
    void openSC() override;
    void closeSC() override;
    bool isOpenedSC() override { return m_pump.scOpen(); }
    void openWave() override;
    void closeWave() override;
    bool isOpenedWave() override { return m_pump.waveOpen(); }
    SoundStreamFormat format() override { return m_format; }
    std::shared_ptr<CwCoreAbstract> cwCoreSC() override { return m_cwSC; }
    std::shared_ptr<CwCoreAbstract> cwCoreWave() override { return m_cwWave; }

    unsigned index() const { return m_index; }
    // Null once a parent that adopted it has deleted it.
    LineOutChannelOptions* options() const;
    // The caller gets a plain pointer and the channel keeps ownership. An index outside the list
    // throws std::out_of_range; -1 does too, since the cast turns it into a huge value.
    LineOutDeviceAbstract* output(int which) const { return m_outputs.at(static_cast<std::size_t>(which)).get(); }
    const LineOutPump& pump() const { return m_pump; }
    bool pumpRunning() const { return m_pump.running(); }

signals:
    void typeChanged(uint channel, LineOutChannel::LineoutType type);

public slots:
    void onCwParam(SDR::CwParam param);
    void onType(int index);

private:
    void updatePump();
    void showFailure();
    void showRecordingFailure(const QString& folder, const QString& reason);
    void showConversionFailure(const QString& wavPath, const QString& reason);
    void tell(const QString& text, const QString& more = QString());
    void setBox(bool soundCard, bool on);

    unsigned m_index;
    // LineOutDevice opens its stream with its own copy of these three values, so change both
    // together.
    SoundStreamFormat m_format{48000, 2, 1024};
    LineOutPump m_pump;
    SoundCallback m_readSC;
    SoundCallback m_readWave;
    std::vector<std::shared_ptr<LineOutDeviceAbstract>> m_outputs;
    std::shared_ptr<LineOutDeviceAbstract> m_current;
    SDR::CwParam m_cwParam;
    std::shared_ptr<CwCoreAbstract> m_cwSC;
    std::shared_ptr<CwCoreAbstract> m_cwWave;
    // LineOutManager::setChannelCount deletes the page while another holder may keep the channel,
    // so this must be able to turn null by itself.
    QPointer<LineOutChannelOptions> m_options;
};
