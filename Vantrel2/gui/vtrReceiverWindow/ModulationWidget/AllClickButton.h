#pragma once

#include <QPushButton>

// A push button that any mouse button presses and that reports left and right clicks apart.
class AllClickButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

signals:
    void leftClicked();
    void rightClicked();
    void leftToggled(bool checked);
    void rightToggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
