/*
 * Builds a strip of two icons and swaps the picture of either one on request. The constructor
 * makes both labels before it calls the setters, because these use the label pointers unchecked,
 * and through them it starts with both icons in the disabled state.
 */
#include "SoundOutStatusbar.h"

#include "SoundCardResources.h"

#include <QHBoxLayout>
#include <QLabel>

SoundOutStatusbar::SoundOutStatusbar(QWidget* parent) : QWidget(parent)
{
    initSoundCardResources();
    setObjectName(QStringLiteral("SoundOutStatusbar"));
    resize(115, 38);
    setWindowTitle(QStringLiteral("Form"));
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 6, 0);
    lbMic = new QLabel(this);
    lbMic->setObjectName(QStringLiteral("lbMic"));
    // Fits the picture to the label, whatever the pixmap's own size is.
    lbMic->setScaledContents(true);
    lbHeadphone = new QLabel(this);
    lbHeadphone->setObjectName(QStringLiteral("lbHeadphone"));
    lbHeadphone->setScaledContents(true);
    layout->addWidget(lbMic);
    layout->addWidget(lbHeadphone);
    setEnableMicrophone(false);
    setEnableHeadphone(false);
}

void SoundOutStatusbar::setEnableMicrophone(bool enable)
{
    lbMic->setPixmap(QPixmap(enable ? soundCard::micEnable : soundCard::micDisable));
}

void SoundOutStatusbar::setEnableHeadphone(bool enable)
{
    lbHeadphone->setPixmap(QPixmap(enable ? soundCard::headphoneEnable : soundCard::headphoneDisable));
}
