#include "LandingLineSplitter.h"

#include <QMouseEvent>

LandingLineSplitter::LandingLineSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setOpaqueResize(false);
}

QSplitterHandle* LandingLineSplitter::createHandle()
{
    return new LandingLineHandle(orientation(), this);
}

LandingLineHandle::LandingLineHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
}

LandingLineHandle::~LandingLineHandle()
{
    hideLine();
}

void LandingLineHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressOffset = pick(event->pos());
        m_pressed = true;
    }
    QSplitterHandle::mousePressEvent(event);
}

void LandingLineHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || opaqueResize()) {
        QSplitterHandle::mouseMoveEvent(event);
        return;
    }
    // Where the release will put the divider; the splitter's own line is never made.
    showLine(closestLegalPosition(pick(parentWidget()->mapFromGlobal(event->globalPos())) - m_pressOffset));
}

void LandingLineHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        hideLine();
    }
    QSplitterHandle::mouseReleaseEvent(event);
}

void LandingLineHandle::showLine(int position)
{
    QSplitter* s = splitter();
    // As the splitter draws its own: 6 pixels across the handle's middle, along the whole splitter.
    const QRect inner = s->contentsRect();
    const int middle = position + s->handleWidth() / 2 - 3;
    const QRect local = orientation() == Qt::Horizontal ? QRect(middle, inner.y(), 6, inner.height())
                                                        : QRect(inner.x(), middle, inner.width(), 6);
    if (!m_line) {
        // Without a parent: a window of its own (no window manager frames it), above the GL views.
        m_line = new QRubberBand(QRubberBand::Line);
        m_line->setObjectName(QStringLiteral("LandingLine"));
    }
    m_line->setGeometry(QRect(s->mapToGlobal(local.topLeft()), local.size()));
    m_line->show();
    m_line->raise();
}

void LandingLineHandle::hideLine()
{
    delete m_line;
}
