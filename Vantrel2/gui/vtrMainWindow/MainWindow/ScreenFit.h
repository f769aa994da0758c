// Keeping a top-level window on the screen it opens on.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace screenfit {

// 'frame' moved, and shrunk where it is larger (never below 'minimum'), so that it lies within
// 'available'; a frame that cannot shrink enough keeps its top left corner on 'available'.
QRect fitted(const QRect& frame, const QSize& minimum, const QRect& available);

// The available geometry (the screen less its panels) of the screen under the window's centre, or
// of the primary screen when none is.
QRect availableGeometry(const QWidget* window);

// Moves and shrinks a normal top-level window (its frame included) onto its screen.
void fitOnScreen(QWidget* window);

} // namespace screenfit
