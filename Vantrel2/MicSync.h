#pragma once

#include <QObject>
#include <QVector>

// The selected microphone input and one value (gain in dB) per input, shared by every window.
// GUI thread only.
class MicSync : public QObject
{
    Q_OBJECT
public:
    // Created on the first call; lives until the program ends.
    static MicSync* instance();

    uint currentIndex() const { return m_currentIndex; }
    // The value of input 'mic'; 0 for an input outside the list.
    int value(uint mic) const;
    int count() const { return m_values.size(); }
    const QVector<int>& values() const { return m_values; }

    // Sizes the list to 'entries' (new entries 0) and selects input 0, without signals.
    void reset(int entries);

public slots:
    void setCurrentIndex(uint index);
    void setValue(uint mic, int value);

signals:
    void currentIndexChanged(uint index);
    void valueChanged(uint mic, int value);

private:
    MicSync() = default;

    uint m_currentIndex = 0;
    QVector<int> m_values;
};
