#pragma once

#include "ui_Equalizer.h"

#include <QDialog>
#include <QList>
#include <QString>

class QSettings;
class QSlider;

// A named equalizer curve: one level per band.
struct EqPreset
{
    QString name;
    QList<int> levels;
};

// The receiver's 18-band graphic equalizer with named presets. It only edits and reports levels;
// preset 0, "Custom", follows the sliders.
class Equalizer : public QDialog, public Ui::Equalizer
{
    Q_OBJECT

public:
    static constexpr int kBands = 18;
    static constexpr int kMinLevel = -15;
    static constexpr int kMaxLevel = 15;
    static constexpr int kUpdateDelayMs = 300;

    explicit Equalizer(QWidget* parent = nullptr);
    ~Equalizer() override;

    // The levels in band order.
    QList<int> rxLevels() const;
    // In the same order as the preset combo box's items.
    const QList<EqPreset>& presets() const { return m_presets; }
    // The sliders in band order.
    const QList<QSlider*>& sliders() const { return m_sliders; }

    // The wait between reading the settings and applying the selected preset.
    void setUpdateDelay(int ms) { m_updateDelayMs = ms; }
    int updateDelay() const { return m_updateDelayMs; }

    // The group "RxEqPresets" beneath the group the caller has opened.
    void writeSettings(QSettings* settings) const;
    void readSettings(QSettings* settings);

signals:
    void changedEnableRxEq(bool);
    void changedValueRxEq(QList<int>);
    void sClose(bool);

public slots:
    void setRxEqEnable(bool value);
    void setRxEqValue(QList<int>& list);
    void setRxLevel(uint index, int value);
    int rxLevel(int ndex);
    void set4K(bool state);

private slots:
    void updateRxEq(int value);
    void resetRx();
    void removeRxPreset();
    void setRxPreset(int index);
    void updateCustomPreset();
    void updateStates();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectSlider(QSlider* slider);
    void disconnectSlider(QSlider* slider);
    void connectPresetBox();
    void disconnectPresetBox();

    QList<QSlider*> m_sliders;
    QList<EqPreset> m_presets;
    int m_updateDelayMs = kUpdateDelayMs;
};
