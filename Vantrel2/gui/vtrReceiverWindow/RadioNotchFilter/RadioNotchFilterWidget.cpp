/*
 * Keeps rows of check and spin boxes in step with a shared notch store, in both directions. An
 * edit runs through onEnable, onFrequency or onWidth into writeBack and on to the store. A change
 * in the store comes back through onParam, which fills the boxes of one row. Setting a box fires
 * the same handlers as an edit, so m_filling carries the incoming values while that row is being
 * filled.
 */
#include "RadioNotchFilterWidget.h"

#include "RadioNotchFilterControl.h"

#include <cmath>
#include <limits>

namespace {

// A spin-box value for 'hz': rounded, halves away from zero, and held inside the int range.
int spinValue(double hz)
{
    // A NaN fails both range tests below and would reach the int cast, which is undefined for it.
    if (std::isnan(hz))
        return 0;
    const double whole = std::round(hz);
    if (whole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(whole);
}

} // namespace

RadioNotchFilterWidget::RadioNotchFilterWidget(QWidget* parent)
    : QWidget(parent), m_control(RadioNotchFilterControl::instance())
{
    m_ui.setupUi(this);
    for (int k = 0; k < Ui_RadioNotchFilterWidget::kRows; ++k) {
        m_checks << m_ui.chbFilter[k];
        m_freqs << m_ui.sbFreq[k];
        m_widths << m_ui.sbWidth[k];
    }

    connect(m_control, &RadioNotchFilterControlAbstract::paramChanged, this,
            &RadioNotchFilterWidget::onParam);
    connect(m_control, &RadioNotchFilterControlAbstract::enableFiltersChanged, this,
            [this](size_t changedBand, bool state) {
                if (changedBand == band)
                    setEnableFilters(state);
            });
    // Connected after setupUi, so the value changes made while building the form do not reach the
    // store as edits.
    for (int k = 0; k < Ui_RadioNotchFilterWidget::kRows; ++k) {
        connect(m_checks[k], &QCheckBox::toggled, this, &RadioNotchFilterWidget::onEnable);
        connect(m_freqs[k], QOverload<int>::of(&QSpinBox::valueChanged), this,
                &RadioNotchFilterWidget::onFrequency);
        connect(m_widths[k], QOverload<int>::of(&QSpinBox::valueChanged), this,
                &RadioNotchFilterWidget::onWidth);
    }
}

void RadioNotchFilterWidget::setFrequencyRange(double min, double max)
{
    // A box whose value lies outside the new range is moved to its nearest end, and that counts as
    // an edit: onFrequency writes it to the store.
    for (QSpinBox* box : qAsConst(m_freqs))
        box->setRange(spinValue(std::trunc(min)), spinValue(std::trunc(max)));
}

void RadioNotchFilterWidget::addFilter(size_t filterBand, size_t id, bool enable, double freq, double width)
{
    if (filterBand == band)
        m_control->setParam(filterBand, id, enable, freq, width);
}

void RadioNotchFilterWidget::setEnableFilters(bool state)
{
    if (state == m_groupState)
        return;
    // Set before the store is told: its enableFiltersChanged signal calls this slot again with the
    // same state, and the test above ends the loop.
    m_groupState = state;
    m_control->setEnableFilters(band, state);
    emit enableFiltersChanged(state);
}

void RadioNotchFilterWidget::onParam(size_t filterBand, size_t id, bool enable, double freq, double width)
{
    if (filterBand != band || id >= size_t(m_checks.size()))
        return;
    // A nested onParam, started by a write to the store, must give the outer call its values back.
    const Filling outer = m_filling;
    m_filling = {true, id, enable, std::round(freq), std::round(width)};
    m_checks[int(id)]->setChecked(enable);
    m_freqs[int(id)]->setValue(spinValue(freq));
    m_widths[int(id)]->setValue(spinValue(width));
    m_filling = outer;
}

void RadioNotchFilterWidget::writeBack(int id)
{
    // The boxes are set one after another, so the later ones still show old values here. The range
    // matters too: a width of 20 shows as 50, yet 20 is stored.
    if (m_filling.active && m_filling.id == size_t(id)) {
        m_control->setParam(band, size_t(id), m_filling.enable, m_filling.freq, m_filling.width);
        return;
    }
    m_control->setParam(band, size_t(id), m_checks[id]->isChecked(), double(m_freqs[id]->value()),
                        double(m_widths[id]->value()));
}

void RadioNotchFilterWidget::onEnable(bool state)
{
    const int id = m_checks.indexOf(qobject_cast<QCheckBox*>(sender()));
    if (id < 0)
        return;
    writeBack(id);
    emit enableChanged(size_t(id), state);
}

void RadioNotchFilterWidget::onFrequency(int Hz)
{
    const int id = m_freqs.indexOf(qobject_cast<QSpinBox*>(sender()));
    if (id < 0)
        return;
    writeBack(id);
    emit frequencyChanged(size_t(id), double(Hz));
}

void RadioNotchFilterWidget::onWidth(int Hz)
{
    const int id = m_widths.indexOf(qobject_cast<QSpinBox*>(sender()));
    if (id < 0)
        return;
    writeBack(id);
    emit widthChanged(size_t(id), double(Hz));
}
