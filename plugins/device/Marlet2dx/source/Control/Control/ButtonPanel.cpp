/*
 * Shows the radio's input bits as check boxes, refreshed from the status word of each datagram
 * long enough to hold it.
 */
#include "ButtonPanel.h"

#include "ui_ButtonPanel.h"

#include <QtEndian>

namespace {

constexpr int kStatusOffset = 18;

} // namespace

ButtonPanel::ButtonPanel(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ButtonPanel>())
{
    ui->setupUi(this);
}

ButtonPanel::~ButtonPanel() = default;

void ButtonPanel::setButtons(QByteArray data)
{
    // The four-byte word starts at byte 18, so 22 bytes is the shortest array that can be read
    // without running past its end.
    if (data.size() < kStatusOffset + int(sizeof(quint32)))
        return;
    const quint32 status = qFromLittleEndian<quint32>(data.constData() + kStatusOffset);
    const auto bit = [status](int n) { return (status >> n & 1u) != 0; };
    ui->chbMarlet2PTT->setChecked(bit(0));
    ui->chbTangentaPTT->setChecked(bit(3));
    ui->chbMarlet2DASH->setChecked(bit(1));
    ui->chbMarlet2DOT->setChecked(bit(2));
    ui->chbMarlet2IN0->setChecked(bit(9));
    ui->chbMarlet2IN1->setChecked(bit(10));
}
