#pragma once

#include <QObject>

// The one mixer mode that every receiver window follows (the windows act on 1 to 4 and treat any
// other value as the default arrangement).
class MixerControl : public QObject
{
    Q_OBJECT

public:
    enum MixerMode : int {};

    static MixerControl* instance();

    MixerMode mode() const { return m_mode; }

signals:
    void modeChanged(MixerControl::MixerMode);

public slots:
    void setMode(MixerControl::MixerMode value);

private:
    MixerControl() = default;

    MixerMode m_mode = MixerMode(0);
};

Q_DECLARE_METATYPE(MixerControl::MixerMode)
