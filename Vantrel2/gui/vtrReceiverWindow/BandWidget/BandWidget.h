#pragma once

#include "DeviceFunctionsAbstract.h"
#include "ui_BandWidget.h"

#include <QComboBox>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

// The band selector: one checkable button per band of the band list plus "GEN", and a combo box
// with the same bands that the receiver window places elsewhere for compact views.
class BandWidget : public QWidget, public Ui::BandWidget
{
    Q_OBJECT

public:
    explicit BandWidget(QWidget* parent = nullptr);
    ~BandWidget() override;

    // Rebuilds the buttons and the combo box; an empty list leaves no buttons.
    void setBands(QList<DeviceFunctionsAbstract::AmatureBand> bands);
    const QList<DeviceFunctionsAbstract::AmatureBand>& bands() const { return m_bands; }

    int checkedId() const;
    // Made without parent; deleted with this widget unless someone adopted it.
    QComboBox* comboBox() const { return m_comboBox; }
    bool isBusy() const { return m_busy; }

signals:
    void bandChanged(int);
    void switchStack();
    void showBandsWindow();
    void stopScanningMode();

public slots:
    void setBand(int index);
    void set4K(bool enable);
    void clickBand(int index);
    void onButtonGroup(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void init();
    void connectComboBox();
    void onComboBoxIndex(int index);
    int lastButton() const;

    QButtonGroup* m_group = nullptr;
    QPointer<QComboBox> m_comboBox;
    QHBoxLayout* m_layout = nullptr;
    QList<DeviceFunctionsAbstract::AmatureBand> m_bands;
    QMetaObject::Connection m_comboConnection;
    bool m_busy = false;
};
