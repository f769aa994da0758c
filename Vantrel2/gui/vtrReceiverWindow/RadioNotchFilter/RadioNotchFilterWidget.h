#pragma once

#include "RadioNotchFilterWidgetForm.h"

#include <QList>
#include <QWidget>

#include <cstddef>

class RadioNotchFilterControl;

// Shows and edits the eight notches of one band of RadioNotchFilterControl::instance().
class RadioNotchFilterWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RadioNotchFilterWidget(QWidget* parent = nullptr);

    // The band shown; the receiver window sets it.
    size_t band = 0;

    // Minimum and maximum of all frequency boxes, truncated to whole hertz.
    void setFrequencyRange(double min, double max);
    // Passes the values to the store only for the band shown.
    void addFilter(size_t band, size_t id, bool enable, double freq, double width);

    QCheckBox* checkBox(int id) const { return m_checks.value(id); }
    QSpinBox* frequencyBox(int id) const { return m_freqs.value(id); }
    QSpinBox* widthBox(int id) const { return m_widths.value(id); }

signals:
    void enableChanged(size_t id, bool enable);
    void frequencyChanged(size_t id, double Hz);
    void widthChanged(size_t id, double Hz);
    void enableFiltersChanged(bool state);

public slots:
    void setEnableFilters(bool state);

    // Shows one filter of the store (also called by the receiver window on a band change).
    void onParam(size_t band, size_t id, bool enable, double freq, double width);

private slots:
    void onEnable(bool state);
    void onFrequency(int Hz);
    void onWidth(int Hz);

private:
    // The values onParam is showing; the boxes' handlers write these, not the boxes, back.
    struct Filling
    {
        bool active = false;
        size_t id = 0;
        bool enable = false;
        double freq = 0.0;
        double width = 0.0;
    };

    void writeBack(int id);

    Ui_RadioNotchFilterWidget m_ui;
    RadioNotchFilterControl* m_control;
    bool m_groupState = false;
    QList<QCheckBox*> m_checks;
    QList<QSpinBox*> m_freqs;
    QList<QSpinBox*> m_widths;
    Filling m_filling;
};
