#pragma once

#include <QPointer>
#include <QPushButton>

class QAction;
class QActionGroup;
class QHBoxLayout;
class QMenu;
class QWidget;

// The tuner-mode selector: a split button whose left half steps through bypass (0), TX (1) and
// RX (2) and whose right half opens a menu with the three modes and "RX after tuned". The host
// places widget(), which is hidden at creation. GUI thread.
class AtuControl : public QObject
{
    Q_OBJECT

public:
    // The program's selector, created on first use with the application object as parent and
    // destroyed while the application object goes.
    static AtuControl* instance();

    explicit AtuControl(QObject* parent = nullptr);
    ~AtuControl() override;

    QWidget* widget() const { return container; }

signals:
    void modeChanged(int mode);
    void rxAfterTunedChanged(bool state);

public slots:
    // A new value (limited to 0..2) becomes the mode and is announced; the current one is ignored.
    void setMode(int value);
    void setRxAfterTuned(bool state);
    void onSwitch();
    void onMode(QAction* entry);

private:
    void showMode(int value);

    int mode = 0;
    QPointer<QWidget> container;
    QPointer<QPushButton> switchButton; // gone with the container when the host deletes it
    QPushButton* menuButton;
    QHBoxLayout* layout;
    QPointer<QMenu> menu;
    QActionGroup* modeGroup;
    QAction* rxAfterTuned;
};

// The ATU on/off button, shown only while the radio reports a tuner. Announces the tuner's
// switching with atuEnableChanged when both the tuner is there and the operator wants it.
class AtuControlDX : public QPushButton
{
    Q_OBJECT

public:
    explicit AtuControlDX(QWidget* parent = nullptr);

signals:
    void atuEnableChanged(bool state);

public slots:
    void setActive(bool value);
    void setState(bool value);

private:
    void announce();

    bool active = false;
    bool state = false;
    bool enabled = false;
};
