#pragma once

#include <QWidget>

namespace Ui {
class RpxSettings;
}

// The RPX server's page of the options dialog: switch, port, input log and the CW macro timing.
// It only shows values and emits signals; RpxManager wires them.
class RpxSettings : public QWidget
{
    Q_OBJECT

public:
    // The input log keeps this many lines.
    static constexpr int logLines = 1000;

    explicit RpxSettings(QWidget* parent = nullptr);
    ~RpxSettings() override;

    Ui::RpxSettings& form() { return *m_ui; }

signals:
    void opened();
    void closed();
    void portChanged(ushort value);
    void macrosSpeedChanged(uint wpm);
    void macrosDotLengthChanged(uint procent);
    void macrosDashLengthChanged(uint procent);
    void macrosDashDotPauseLengthChanged(uint procent);
    void macrosPauseLengthChanged(uint procent);
    void macrosDelayBeforeChanged(uint ms);

public slots:
    // Appends a client's text, as plain text, while "View input log" is ticked.
    void addLog(QString text);
    void setMacrosSpeed(uint wpm);
    void setMacrosDotLength(uint procent);
    void setMacrosDashLength(uint procent);
    void setMacrosDashDotPauseLength(uint procent);
    void setMacrosPauseLength(uint procent);
    void setMacrosDelayBefore(uint ms);
    // Show a speed change made elsewhere, without emitting macrosSpeedChanged.
    void setMacrosSpeedUp(uint wpm);
    void setMacrosSpeedDown(uint wpm);

private:
    void connectSpeed();
    void showSpeedSilently(int value);

    Ui::RpxSettings* m_ui;
    QMetaObject::Connection m_speedConnection;
};
