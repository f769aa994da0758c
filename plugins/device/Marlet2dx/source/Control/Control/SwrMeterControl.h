#pragma once

#include <QObject>
#include <QVector>

// Picks the SWR meter's correction coefficient for the transmit frequency: one coefficient per
// group of amateur bands (160-60 m, 40-30 m, 20 m, 17-15 m, 12-10 m, 6 m, 2 m), set from the
// options page, 0 outside every group. Announces each change with coeffChanged.
class SwrMeterControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFirstIndex = 12; // index of the 160 m spin box
    static constexpr int kGroups = 7;

    explicit SwrMeterControl(QObject* parent = nullptr);

    // Stores the coefficient of spin box 'index' (12 .. 18, 160 m .. 2 m) and updates; any
    // other index changes nothing.
    void setCoeff(int index, float value);

    // Stores the transmit frequency (Hz) and updates when it changed.
    void setFrequency(double hz);
    double frequency() const { return m_frequency; }

    // Looks the frequency up in the band plan and announces the coefficient when it changed.
    void update();

    float coefficient() const { return m_coefficient; }
    const QVector<float>& coefficients() const { return m_coefficients; }

    // The group (0 .. 6) whose band-plan range holds f, or -1.
    static int groupOf(double hz);

signals:
    void coeffChanged(float coefficient);

private:
    double m_frequency = 0.0;
    float m_coefficient = 0.0f;
    QVector<float> m_coefficients;
};
