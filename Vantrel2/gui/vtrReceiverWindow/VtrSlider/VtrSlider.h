#pragma once

#include <QSlider>
#include <QTimer>

// A slider that reports the pointer entering and leaving it, reports a leave once per interval
// after its value changed while the pointer was elsewhere, and can jump back to 0 on a right click.
class VtrSlider : public QSlider
{
    Q_OBJECT

public:
    static constexpr int defaultLeaveInterval = 1000; // ms

    explicit VtrSlider(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A right-button release sets the value to 0 (off by default).
    void setResetOnRightClick(bool enable) { m_resetOnRightClick = enable; }
    bool resetOnRightClick() const { return m_resetOnRightClick; }

    bool isHovered() const { return m_hovered; }
    // The period of the leave timer; takes effect at its next start.
    void setLeaveInterval(int ms) { m_leaveInterval = ms; }
    int leaveInterval() const { return m_leaveInterval; }

signals:
    void entered();
    void leaved();

public slots:
    void changedCurrentValue(int value);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void leaveTimeout();

private:
    bool m_hovered = false;
    bool m_resetOnRightClick = false;
    int m_leaveInterval = defaultLeaveInterval;
    QTimer m_leaveTimer;
};
