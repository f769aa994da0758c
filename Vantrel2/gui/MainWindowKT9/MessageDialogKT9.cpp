/*
 * Shows a short text over the owner window and hides it when the timer runs out; the owner must
 * not be null, because showMessage reads its geometry.
 */
#include "MessageDialogKT9.h"

#include "CheckedConnect.h"

#include <QLabel>
#include <QVBoxLayout>

MessageDialogKT9::MessageDialogKT9(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner)
{
    setObjectName(QStringLiteral("MessageDialogKT9"));
    auto* box = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    box->addWidget(m_label);
    m_hide.setSingleShot(true);
    m_hide.setInterval(defaultHideMs);
    CHECKED_CONNECT(&m_hide, &QTimer::timeout, this, &QWidget::hide);
}

QString MessageDialogKT9::text() const
{
    return m_label->text();
}

void MessageDialogKT9::showMessage(const QString& text)
{
    m_label->setText(text);
    adjustSize();
    const QPoint centre = m_owner->mapToGlobal(m_owner->rect().center());
    move(centre - QPoint(width() / 2, height() / 2));
    // Starting a running timer restarts it, so a second message gets its full time.
    m_hide.start();
    repaint();
    show();
}
