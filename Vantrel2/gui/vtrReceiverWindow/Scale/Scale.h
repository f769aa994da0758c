#pragma once

#include "QuickMemEntry.h"

#include <QFont>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <array>

class QAction;
class QActionGroup;
class QGridLayout;
class QMenu;
class QPushButton;
class ScaleItem;
class ScalePanoramaAbstract;

// The large frequency read-out of a receiver window, tuned digit by digit, with the quick memory:
// the panorama states at which the shown value stayed for 2 seconds, newest first, offered in a
// menu and stepped through with two buttons. GUI thread only.
class Scale : public QWidget
{
    Q_OBJECT
public:
    static constexpr int digitCount = 9;

    explicit Scale(QWidget* parent = nullptr);
    ~Scale() override;

    // The largest size the digits take; they shrink while the scale is too narrow for it.
    void setDigitPixelSize(int size);
    int digitPixelSize() const { return m_font.pixelSize(); }
    // The width the digits, points and quick-memory strip need at a pixel size.
    int neededWidth(int pixelSize) const;
    void setDigitsHeight(int offset);
    void setLock(bool state);
    void hideQuickMemory();
    void retranslate();
    void setPanorama(ScalePanoramaAbstract* panorama);

    qint64 frequency() const { return m_frequency; }
    ScaleItem* digit(int index) const { return m_digits[index]; }
    ScaleItem* point(int index) const { return m_points[index]; }
    QPushButton* button(int index) const { return m_buttons[index]; }
    QWidget* quickMemWidget() const { return m_quickMemWidget; }
    QMenu* quickMemMenu() const { return m_menu; }
    const QList<QAction*>& quickMemActions() const { return m_actions; }
    const QList<QuickMemEntry>& quickMemEntries() const { return m_entries; }
    bool isQuickMemTimerActive() const { return m_quickMemTimer.isActive(); }

signals:
    void changedFreq(double);
    void changedFreq2(double);

public slots:
    void setFreqMin(double freq);
    void setFreqMax(double freq);
    void setFreq(double freq);
    void changedCurrentMem(QAction* action);
    void setEnableDec(bool state);
    void setEnableKT9(bool state);

private slots:
    void updateNumber(int num);
    void emptyLowNumber();
    void addFreqToMenu();

public slots:
    void quickMemPrev();
    void quickMemNext();

    // Asks for the room of the requested digit size.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init();
    void applyPixelSize(int size);
    void fitDigits();
    void setDigits(qint64 value);
    qint64 digitsValue() const;
    qint64 clamped(qint64 value) const;
    int digitIndex(QObject* sender) const;
    int checkedIndex() const;
    void recall(int index);

    QList<ScaleItem*> m_digits;
    QList<ScaleItem*> m_points;
    QList<QPushButton*> m_buttons;
    QGridLayout* m_grid = nullptr;
    QWidget* m_quickMemWidget = nullptr;
    QFont m_font;
    int m_requestedPixelSize = 37;
    qint64 m_frequency = 0;
    qint64 m_maximum = 800000000;
    qint64 m_minimum = 0;
    std::array<qint64, digitCount> m_placeDigits{};
    bool m_enableDecimal = true;
    bool m_lock = false;
    QMenu* m_menu = nullptr;
    QActionGroup* m_actionGroup = nullptr;
    QList<QAction*> m_actions;
    QList<QuickMemEntry> m_entries;
    QTimer m_quickMemTimer;
    ScalePanoramaAbstract* m_panorama = nullptr;
    bool m_kt9 = false;
};
