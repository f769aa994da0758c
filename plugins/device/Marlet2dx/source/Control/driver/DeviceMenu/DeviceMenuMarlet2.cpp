/*
 * Keeps a stored copy of each value beside the widget that shows it. A change from the widget or
 * from a caller goes through the same setter, which compares it with the stored value, stores it,
 * updates the widget and then signals. Storing first is what ends the loop between widget and
 * setter.
 */
#include "DeviceMenuMarlet2.h"

#include "DefaultAddress.h"

#include <QEvent>
#include <QMetaType>

#include <algorithm>

namespace {

QString leftAligned(QStringView text)
{
    return QLatin1String("<html><head/><body><p align=\"left\">") + text.toString() + QLatin1String("</p></body></html>");
}

constexpr SampleRateId kLastSampleRate = 3;

} // namespace

DeviceMenuMarlet2::DeviceMenuMarlet2(QWidget *parent)
    : QWidget(parent)
{
    qRegisterMetaType<SampleRateId>("SampleRateId");
    setupUi(this);
    // Only the label gets the default; m_address stays empty, so address() returns nothing until
    // setAddress() is called, and setting even this address then signals a change.
    lbAddress->setText(leftAligned(marlet2::defaultDeviceAddressText() + QLatin1Char(':')
                                   + QString::number(marlet2::kDefaultCommandPort)));

    cbSampleRate->installEventFilter(this);
    // The widgets are connected after setupUi(), so values set while the form is built do not
    // reach the setters.
    connect(cbSampleRate, qOverload<int>(&QComboBox::currentIndexChanged), this, &DeviceMenuMarlet2::setSampleRate);
    connect(chbLpf, &QCheckBox::toggled, this, &DeviceMenuMarlet2::setLpf);
    connect(chbLpfAuto, &QCheckBox::toggled, this, &DeviceMenuMarlet2::setLpfAuto);
    connect(chbVhfLna, &QCheckBox::toggled, this, &DeviceMenuMarlet2::setVhfLna);
    connect(chbPll, &QCheckBox::toggled, this, &DeviceMenuMarlet2::setPll);
    connect(pbDiscover, &QPushButton::clicked, this, &DeviceMenuMarlet2::discover);
    connect(pbInfo, &QPushButton::clicked, this, &DeviceMenuMarlet2::info);
}

DeviceMenuMarlet2::~DeviceMenuMarlet2() = default;

void DeviceMenuMarlet2::setSerial(QStringView serial)
{
    if (serial == m_serial)
        return;
    m_serial = serial.toString();
    lbSerial->setText(leftAligned(m_serial));
    // The signal carries a view of m_serial, which a later call replaces, so a receiver that keeps
    // the text must copy it.
    emit serialChanged(m_serial);
}

void DeviceMenuMarlet2::setAddress(QStringView address)
{
    if (address == m_address)
        return;
    m_address = address.toString();
    lbAddress->setText(leftAligned(m_address));
    emit addressChanged(m_address);
}

void DeviceMenuMarlet2::setSampleRate(SampleRateId index)
{
    // Out-of-range values are pulled in: -1, which a combo box reports when nothing is selected,
    // becomes 0, and 7 becomes 3.
    index = std::clamp(index, 0, kLastSampleRate);
    if (index == m_sampleRate)
        return;
    // Must come before setCurrentIndex(), whose change signal calls this setter again; the nested
    // call finds the value equal and returns, so sampleRateChanged is sent once.
    m_sampleRate = index;
    cbSampleRate->setCurrentIndex(index);
    emit sampleRateChanged(index);
}

// Shared body of the four switch setters; 'changed' is the signal to send. A click arrives with
// the box already set, so setChecked() does nothing; a call from code toggles the box, and the
// nested call returns at the comparison. Either way one signal goes out.
void DeviceMenuMarlet2::setSwitch(bool &stored, bool state, QCheckBox *box, void (DeviceMenuMarlet2::*changed)(bool))
{
    if (state == stored)
        return;
    stored = state;
    box->setChecked(state);
    emit(this->*changed)(state);
}

void DeviceMenuMarlet2::setLpf(bool state)
{
    setSwitch(m_lpf, state, chbLpf, &DeviceMenuMarlet2::lpfChanged);
}

void DeviceMenuMarlet2::setLpfAuto(bool state)
{
    setSwitch(m_lpfAuto, state, chbLpfAuto, &DeviceMenuMarlet2::lpfAutoChanged);
}

void DeviceMenuMarlet2::setVhfLna(bool state)
{
    setSwitch(m_vhfLna, state, chbVhfLna, &DeviceMenuMarlet2::vhfLnaChanged);
}

void DeviceMenuMarlet2::setPll(bool state)
{
    setSwitch(m_pll, state, chbPll, &DeviceMenuMarlet2::pllChanged);
}

// The mouse wheel never changes the sample rate.
bool DeviceMenuMarlet2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbSampleRate && event->type() == QEvent::Wheel) {
        // Accepting the event and returning true also keeps the wheel from passing on to the
        // parent widget.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
