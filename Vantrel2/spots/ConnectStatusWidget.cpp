/*
 * Lays out a status text and a small colour swatch at the right end of a row; setStatus swaps the
 * text by code, and statusText reads it back from the label.
 */
#include "ConnectStatusWidget.h"

#include "ClusterStatus.h"
#include "ColorPicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

ConnectStatusWidget::ConnectStatusWidget(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(tr("connecting"), this))
    , m_color(new ColorPicker(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setMargin(0);
    layout->setContentsMargins(0, 0, 10, 0);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    m_color->setFixedSize(20, 20);
    m_color->setColor(color);
    // Disabled, the swatch gets no mouse clicks and so never opens the colour dialog here.
    m_color->setEnabled(false);
    layout->addWidget(m_color);
}

void ConnectStatusWidget::setStatus(int code)
{
    switch (ClusterStatus(code)) {
    case ClusterStatus::Connecting: m_label->setText(tr("connecting")); break;
    case ClusterStatus::Authorization: m_label->setText(tr("authorization")); break;
    case ClusterStatus::Working: m_label->setText(tr("working")); break;
    case ClusterStatus::Disconnect: m_label->setText(tr("disconnect")); break;
    // None (-1) and unknown codes keep the last text.
    default: break;
    }
}

QString ConnectStatusWidget::statusText() const
{
    return m_label->text();
}
