#pragma once

#include <QPointer>
#include <QRubberBand>
#include <QSplitter>
#include <QSplitterHandle>

// A splitter that is not resized while its divider is dragged and shows where the divider will land
// as a line above everything in the window, the GL views' own native windows included (the
// splitter's own line is drawn in the window's backing store, under them).
class LandingLineSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit LandingLineSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

// The divider of a LandingLineSplitter: its line is a window of its own, shown while it is dragged.
class LandingLineHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    LandingLineHandle(Qt::Orientation orientation, QSplitter* parent);
    ~LandingLineHandle() override;

    // The landing line while a drag is on, else null.
    QRubberBand* landingLine() const { return m_line; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int pick(const QPoint& p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }
    void showLine(int position);
    void hideLine();

    QPointer<QRubberBand> m_line;
    int m_pressOffset = 0;
    bool m_pressed = false;
};
