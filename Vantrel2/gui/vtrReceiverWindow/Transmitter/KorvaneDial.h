#pragma once

#include <QDial>
#include <QPoint>

// A dial that a mouse drag turns by vertical travel: one pixel up is one step up, one pixel down
// one step down, sideways nothing. While a button is held the pointer is hidden and put back where
// the drag began after every move, so a drag never runs out of screen. Range, painting, wheel and
// keys are QDial's.
class KorvaneDial : public QDial
{
    Q_OBJECT
public:
    explicit KorvaneDial(QWidget* parent = nullptr);
    ~KorvaneDial() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // Puts the system pointer at 'global' (screen coordinates); false when the platform left it
    // elsewhere (some compositors do not let a program move the pointer). Each move is then
    // measured from the previous one.
    virtual bool warpPointer(const QPoint& global);

private:
    QPoint m_pressPoint;
    QPoint m_globalPressPoint;
};
