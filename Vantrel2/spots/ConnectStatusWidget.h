#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class ColorPicker;

// The status of one cluster connection in its row of the server list, with the server's colour.
class ConnectStatusWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectStatusWidget(const QColor& color, QWidget* parent = nullptr);

    // Shows the text for a status code (a ClusterStatus from Connecting to Disconnect); other
    // codes change nothing.
    void setStatus(int code);
    QString statusText() const;

private:
    QLabel* m_label;
    ColorPicker* m_color;
};
