#pragma once

#include <QByteArray>
#include <QWidget>

#include <memory>

namespace Ui {
class ButtonPanel;
}

// A read-only tool window with the radio's own inputs as its button datagrams report them: its
// PTT input, the hand microphone's PTT, the paddle's dash and dot and two general inputs.
class ButtonPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ButtonPanel(QWidget* parent = nullptr);
    ~ButtonPanel() override;

public slots:
    // Takes the little-endian status word at byte 18 of a button datagram; a shorter array is
    // ignored.
    void setButtons(QByteArray data);

private:
    std::unique_ptr<Ui::ButtonPanel> ui;
};
