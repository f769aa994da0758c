/*
 * Stores the microphone selection and values, and signals a change only after storing it, so
 * handlers read the new state.
 */
#include "MicSync.h"

MicSync* MicSync::instance()
{
    static MicSync sync;
    return &sync;
}

int MicSync::value(uint mic) const
{
    return mic < uint(m_values.size()) ? m_values[int(mic)] : 0;
}

void MicSync::reset(int entries)
{
    // Entries that survive the resize keep their values; a negative count empties the list.
    m_values.resize(qMax(entries, 0));
    m_currentIndex = 0;
}

void MicSync::setCurrentIndex(uint index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged(index);
    // An index beyond the list is kept and announced; its value reads as 0.
    emit valueChanged(index, value(index));
}

void MicSync::setValue(uint mic, int value)
{
    if (mic >= uint(m_values.size()) || m_values[int(mic)] == value)
        return;
    m_values[int(mic)] = value;
    emit valueChanged(mic, value);
}
