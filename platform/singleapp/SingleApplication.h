#pragma once

#include <QApplication>
#include <QPointer>

class QWidget;

namespace vtr {

class SingleInstance;

// A widgets application that knows whether another copy of the same program is running, and that
// brings its activation window forward when a later copy sends it a message.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    // The instance identifier is derived from the program file.
    SingleApplication(int& argc, char** argv);
    ~SingleApplication() override;

    // True when another instance holds the lock. In the first instance the same call takes the
    // lock and starts listening for messages.
    bool isRunning();
    bool sendMessage(const QString& message, int timeoutMs = 5000);
    QString id() const;

    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const;

public slots:
    // Shows, raises and activates the activation window.
    void activateWindow();

signals:
    void messageReceived(const QString& message);

private:
    SingleInstance* m_instance;
    QPointer<QWidget> m_window;
};

} // namespace vtr
