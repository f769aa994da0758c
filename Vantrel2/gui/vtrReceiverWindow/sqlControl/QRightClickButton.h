#pragma once

#include <QPushButton>

// A push button that tells left and right clicks apart. A checkable one toggles on either button
// and reports which; a plain one reports the click.
class QRightClickButton : public QPushButton
{
    Q_OBJECT

public:
    explicit QRightClickButton(QWidget* parent = nullptr);

signals:
    void leftClicked();
    void rightClicked();
    void leftToggled(bool);
    void rightToggled(bool);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
