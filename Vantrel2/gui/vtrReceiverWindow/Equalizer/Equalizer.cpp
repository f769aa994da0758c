/*
 * Runs the receive equalizer dialog: the sliders hold the curve in use, m_presets the named
 * curves, and the combo box their names in the same order, so one index serves both. Entry 0 is
 * "Custom", the curve last set by hand. A moved slider reaches updateRxEq, which stores "Custom",
 * refreshes the labels and emits the levels. Choosing a preset takes the opposite way, from the
 * box to the sliders. Code that moves several controls at once cuts their connections first, then
 * sends the finished curve.
 */
#include "Equalizer.h"

#include "AppearanceResources.h"
#include "CheckedConnect.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>

namespace {

const QString kCustom = QStringLiteral("Custom");
const QString kGroup = QStringLiteral("RxEqPresets");
const QString kPresetGroup = QStringLiteral("preset");

QList<int> zeroLevels()
{
    QList<int> levels;
    for (int i = 0; i < Equalizer::kBands; ++i)
        levels.append(0);
    return levels;
}

// Names are stored as UTF-8; older files hold them in the local 8-bit encoding.
QString decodeName(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // Both counters matter: a name ending in the single byte E9, a Latin-1 "é", is an unfinished
    // UTF-8 sequence and shows up only in remainingChars.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return text;
    return QString::fromLocal8Bit(bytes);
}

// The numbers n below 'count' for which a group "preset<n>" exists, ascending: a damaged count
// never makes more presets than the file holds.
QList<int> storedPresets(const QSettings& settings, int count)
{
    QList<int> numbers;
    for (const QString& group : settings.childGroups()) {
        if (!group.startsWith(kPresetGroup))
            continue;
        const QString digits = group.mid(kPresetGroup.size());
        bool ok = false;
        const int n = digits.toInt(&ok);
        // Comparing the number's text with the digits refuses spellings such as "preset01" or
        // "preset+1", which would otherwise count preset1 twice.
        if (ok && n >= 0 && n < count && QString::number(n) == digits)
            numbers.append(n);
    }
    // Numeric order puts preset2 before preset10; text order would not, and the presets would
    // change places.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

Equalizer::Equalizer(QWidget* parent)
    : QDialog(parent)
{
    initAppearanceResources();
    setupUi(this);
    setObjectName(QStringLiteral("DialogEqualizer"));

    // The position here is the band number in every level list and in the stored "Level" keys; the
    // label list in updateRxEq has to keep the same order.
    m_sliders = {slRx31Hz,  slRx63Hz,   slRx87Hz,  slRx125Hz,  slRx175Hz,  slRx250Hz,
                 slRx350Hz, slRx500Hz,  slRx700Hz, slRx1kHz,   slRx1_4kHz, slRxk2kHz,
                 slRx2_8kHz, slRx4kHz,  slRx5_6kHz, slRx8kHz, slRx11_2kHz, slRx16kHz};

    // Entry 0 has to exist before anything is connected, since updateCustomPreset writes to it
    // without a check.
    m_presets = {EqPreset{kCustom, zeroLevels()}};
    cbRxEqProfile->clear();
    cbRxEqProfile->addItem(kCustom);

    for (QSlider* slider : qAsConst(m_sliders))
        connectSlider(slider);
    CHECKED_CONNECT(chbRxEnable, SIGNAL(toggled(bool)), this, SIGNAL(changedEnableRxEq(bool)));
    CHECKED_CONNECT(pbEqRxReset, SIGNAL(clicked()), this, SLOT(resetRx()));
    CHECKED_CONNECT(pbRxEqRemove, SIGNAL(clicked()), this, SLOT(removeRxPreset()));
    connectPresetBox();
    for (QSlider* slider : qAsConst(m_sliders))
        slider->installEventFilter(this);
}

Equalizer::~Equalizer() = default;

void Equalizer::connectSlider(QSlider* slider)
{
    CHECKED_CONNECT(slider, SIGNAL(valueChanged(int)), this, SLOT(updateRxEq(int)));
}

void Equalizer::disconnectSlider(QSlider* slider)
{
    CHECKED_DISCONNECT(slider, SIGNAL(valueChanged(int)), this, SLOT(updateRxEq(int)));
}

void Equalizer::connectPresetBox()
{
    CHECKED_CONNECT(cbRxEqProfile, SIGNAL(currentIndexChanged(int)), this, SLOT(setRxPreset(int)));
}

void Equalizer::disconnectPresetBox()
{
    CHECKED_DISCONNECT(cbRxEqProfile, SIGNAL(currentIndexChanged(int)), this, SLOT(setRxPreset(int)));
}

QList<int> Equalizer::rxLevels() const
{
    QList<int> levels;
    levels.reserve(kBands);
    for (const QSlider* slider : m_sliders)
        levels.append(slider->value());
    return levels;
}

void Equalizer::setRxEqEnable(bool value)
{
    chbRxEnable->setChecked(value);
}

void Equalizer::setRxEqValue(QList<int>& list)
{
    if (list.size() != kBands)
        return;
    for (int i = 0; i < kBands; ++i) {
        // Connected sliders would send a half-changed curve at each step; cut off, they leave one
        // announcement to the call after the loop.
        disconnectSlider(m_sliders[i]);
        m_sliders[i]->setValue(list.at(i));
        connectSlider(m_sliders[i]);
    }
    updateRxEq(0);
    // A direct call of updateRxEq need not have a slider as its sender, so "Custom" is stored and
    // selected here.
    updateCustomPreset();
}

void Equalizer::setRxLevel(uint index, int value)
{
    if (index < uint(kBands))
        m_sliders[int(index)]->setValue(value);
    updateCustomPreset();
    // Sends the curve even if the slider already stood at the value or the index was out of range.
    updateRxEq(0);
}

int Equalizer::rxLevel(int ndex)
{
    return ndex >= 0 && ndex < kBands ? m_sliders[ndex]->value() : 0;
}

void Equalizer::set4K(bool state)
{
    Q_UNUSED(state)
    for (int i = 0; i < tbEqualizer->count(); ++i) {
        const QString text = tbEqualizer->tabText(i);
        tbEqualizer->setTabText(i, QString());
        tbEqualizer->setTabText(i, text);
    }
}

// The argument is ignored because the whole curve is read from the sliders, so updateRxEq(0)
// simply means "send what is set". The sender decides about "Custom": a moved slider turns the
// curve into it, while a call that comes from the preset box leaves the chosen preset selected.
void Equalizer::updateRxEq(int value)
{
    Q_UNUSED(value)
    if (m_sliders.contains(qobject_cast<QSlider*>(sender())))
        updateCustomPreset();
    const QList<int> levels = rxLevels();
    const QList<QLabel*> labels{lbRxValue31,  lbRxValue63,  lbRxValue87,   lbRxValue125, lbRxValue175,
                                lbRxValue250, lbRxValue350, lbRxValue500,  lbRxValue700, lbRxValue1k,
                                lbRxValue1_4k, lbRxValue2k, lbRxValue2_8k, lbRxValue4k,  lbRxValue5_6k,
                                lbRxValue8k,  lbRxValue11_2k, lbRxValue16k};
    for (int i = 0; i < kBands; ++i)
        labels[i]->setText(QString::number(levels.at(i)));
    emit changedValueRxEq(levels);
}

void Equalizer::resetRx()
{
    for (QSlider* slider : qAsConst(m_sliders)) {
        disconnectSlider(slider);
        slider->setValue(0);
        connectSlider(slider);
    }
    updateRxEq(0);
    updateCustomPreset();
}

void Equalizer::removeRxPreset()
{
    const int index = cbRxEqProfile->currentIndex();
    // "Custom" at index 0 cannot be removed, and -1 means that nothing is selected.
    if (index <= 0 || cbRxEqProfile->count() < 2 || index >= m_presets.size())
        return;
    // List and box have to lose the same index, or the names after it would select their
    // neighbour's curve.
    m_presets.removeAt(index);
    // The neighbour the combo box moves to is not applied; "Custom" is, once.
    disconnectPresetBox();
    cbRxEqProfile->removeItem(index);
    cbRxEqProfile->setCurrentIndex(0);
    connectPresetBox();
    setRxPreset(0);
}

void Equalizer::setRxPreset(int index)
{
    const QString name = cbRxEqProfile->itemText(index);
    const bool known = std::any_of(m_presets.cbegin(), m_presets.cend(),
                                   [&name](const EqPreset& p) { return p.name == name; });
    // Appending gives the curve the index its name already has in the box: after presets 0 to 2,
    // both are number 3.
    if (!known) {
        // A name typed into the combo box: it was inserted at the bottom and keeps the curve.
        m_presets.append(EqPreset{name, rxLevels()});
        return;
    }
    if (index < 0 || index >= m_presets.size())
        return;
    const QList<int> levels = m_presets.at(index).levels;
    for (int i = 0; i < kBands; ++i) {
        disconnectSlider(m_sliders[i]);
        m_sliders[i]->setValue(levels.value(i));
        connectSlider(m_sliders[i]);
    }
    updateRxEq(0);
}

void Equalizer::updateCustomPreset()
{
    // With the box connected, selecting entry 0 would run setRxPreset(0) and put the old "Custom"
    // levels on the sliders before the new ones are stored.
    disconnectPresetBox();
    cbRxEqProfile->setCurrentIndex(0);
    m_presets[0] = EqPreset{cbRxEqProfile->itemText(0), rxLevels()};
    connectPresetBox();
}

void Equalizer::updateStates()
{
    setRxPreset(cbRxEqProfile->currentIndex());
}

bool Equalizer::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast. The slider stays connected, so a right click that
    // changes its value is handled like a move by hand and selects "Custom".
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        if (auto* slider = qobject_cast<QSlider*>(watched); slider && m_sliders.contains(slider))
            slider->setValue(0);
    }
    return QDialog::eventFilter(watched, event);
}

void Equalizer::closeEvent(QCloseEvent* event)
{
    emit sClose(false);
    QDialog::closeEvent(event);
}

void Equalizer::writeSettings(QSettings* settings) const
{
    settings->beginGroup(kGroup);
    // Groups of removed presets are not deleted here; the count makes the reader pass over them.
    // With a count of 3, a left-over preset3 is ignored.
    settings->setValue(QStringLiteral("Presets"), m_presets.size());
    settings->setValue(QStringLiteral("CurrentPresets"), cbRxEqProfile->currentIndex());
    for (int i = 0; i < m_presets.size(); ++i) {
        const EqPreset& preset = m_presets.at(i);
        settings->beginGroup(kPresetGroup + QString::number(i));
        settings->setValue(QStringLiteral("Name"), preset.name.toUtf8());
        for (int band = 0; band < kBands; ++band)
            settings->setValue(QStringLiteral("Level") + QString::number(band), preset.levels.value(band));
        settings->endGroup();
    }
    settings->endGroup();
}

void Equalizer::readSettings(QSettings* settings)
{
    settings->beginGroup(kGroup);
    bool ok = false;
    const int count = settings->value(QStringLiteral("Presets"), 0).toInt(&ok);
    // Without a usable count the present presets stay; the group still has to be closed, or the
    // caller's next keys would land inside it.
    if (!ok || count <= 0) {
        settings->endGroup();
        return;
    }

    // A second reading (after a device change) replaces the presets instead of adding copies.
    disconnectPresetBox();
    cbRxEqProfile->setCurrentIndex(0);
    while (cbRxEqProfile->count() > 1)
        cbRxEqProfile->removeItem(cbRxEqProfile->count() - 1);
    m_presets.erase(m_presets.begin() + 1, m_presets.end());

    for (const int n : storedPresets(*settings, count)) {
        settings->beginGroup(kPresetGroup + QString::number(n));
        EqPreset preset{decodeName(settings->value(QStringLiteral("Name"), QByteArray()).toByteArray()), {}};
        for (int band = 0; band < kBands; ++band) {
            const int level = settings->value(QStringLiteral("Level") + QString::number(band), 0).toInt(&ok);
            // A bad level becomes 0 instead of being skipped, so the levels after it keep their
            // bands.
            preset.levels.append(ok && level >= kMinLevel && level <= kMaxLevel ? level : 0);
        }
        settings->endGroup();
        // Group 0 supplies only levels: entry 0 keeps its name whatever the file says.
        if (n == 0) {
            m_presets[0].levels = preset.levels;
        } else {
            m_presets.append(preset);
            cbRxEqProfile->addItem(preset.name);
        }
    }

    int current = settings->value(QStringLiteral("CurrentPresets"), 0).toInt(&ok);
    // Measured against the box, not the stored count, because missing groups may have left fewer
    // entries: index 5 with three entries becomes 0.
    if (!ok || current < 0 || current >= cbRxEqProfile->count())
        current = 0;
    cbRxEqProfile->setCurrentIndex(current);
    connectPresetBox();
    settings->endGroup();

    // The selection was set with the box disconnected, so the sliders still show the earlier curve
    // until updateStates applies the preset and emits its levels. With this object as context, the
    // call is dropped if the dialog is deleted first.
    QTimer::singleShot(m_updateDelayMs, this, &Equalizer::updateStates);
}
