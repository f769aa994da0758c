#pragma once

#include <QDockWidget>

class QWindow;

// A dock that emits closed() when it is closed, before it hides.
class VtrDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit VtrDockWidget(const QString& title, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Asks the platform to keep a border around 'window' in full screen. Does nothing on a platform
// without that function, or without a window.
void setHasBorderInFullScreen(QWindow* window, bool border);
