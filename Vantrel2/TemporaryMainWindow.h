#pragma once

#include <QMainWindow>

// TEMPORARY: stands in for the program's main window until that window exists, so that start-up
// can show a top-level window and run its event loop. Holds no function of its own.
class TemporaryMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TemporaryMainWindow(QWidget* parent = nullptr);
};
