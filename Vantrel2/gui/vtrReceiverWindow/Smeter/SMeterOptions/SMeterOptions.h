#pragma once

#include "SM_PARAM.h"

#include <QWidget>

#include <array>

class QComboBox;
class vtrColor;

// The colour page of the S-meter: one colour cell per record colour and a style box with three
// preset styles and the operator's own. Every change is sent as a whole record. GUI thread only.
class SMeterOptions : public QWidget
{
    Q_OBJECT
public:
    explicit SMeterOptions(QWidget* parent = nullptr);

    const SM_PARAM& currentParam() const { return m_current; }
    vtrColor* cell(SM_PARAM::Colour colour) const { return m_cells[colour]; }
    QComboBox* styleBox() const { return m_styleBox; }

signals:
    void changedParam(SM_PARAM param);

public slots:
    void setColorSmLinesLow(QColor color);
    void setColorSmLinesHigh(QColor color);
    void setColorSmScaleNum(QColor color);
    void setColorSmDbmNum(QColor color);
    void setColorSmBackTopColor(QColor color);
    void setColorSmBackBottColor(QColor color);
    void setColorSmCursorColor(QColor color);
    void setColorSmCursorBorderColor(QColor color);
    void setColorSmSQLCursorColor(QColor color);
    void setColorSmSQLBorderColor(QColor color);
    void setColorSmLimitColor(QColor color);
    void setStyle(int style);

private:
    void setupUi();
    void connectCells(bool on);
    void setColour(SM_PARAM::Colour colour, const QColor& value);

    std::array<QWidget*, SM_PARAM::ColourCount> m_places{};
    std::array<vtrColor*, SM_PARAM::ColourCount> m_cells{};
    QComboBox* m_styleBox = nullptr;
    SM_PARAM m_current;
    SM_PARAM m_user;
};
