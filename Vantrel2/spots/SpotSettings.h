#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class ColorPicker;
class QSettings;

namespace Ui {
class SpotSettings;
}

// The options page for spots: lifetime, maximum, default colour, the login callsign and the
// DX-cluster servers with a live status for each.
class SpotSettings : public QWidget
{
    Q_OBJECT
public:
    // Stored servers read at most.
    static constexpr int maxStoredServers = 1000;

    explicit SpotSettings(QWidget* parent = nullptr);
    ~SpotSettings() override;

    // The caller has opened the group "Spots settings".
    void writeSettings(QSettings* settings);
    void readSettings(QSettings* settings);

    QColor defaultColor() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void lifeTimeChanged(int min);
    void maxSpotsChanged(int value);
    void newConnect(QString, QColor);
    void deleteConnect(QString);
    void allConnect();
    void allDisconnect();

public slots:
    void onConnectStatus(QString key, int index);

private slots:
    void onNewConnect();
    void addConnectToList(QString str, QColor color);

private:
    void replaceServers(const std::vector<std::pair<QString, QColor>>& stored);

    std::unique_ptr<Ui::SpotSettings> ui;
    ColorPicker* defaultColorPicker;
    ColorPicker* serverColorPicker;
    std::map<QString, QColor> serverColors;
    QString m_connectedCallsign; // the callsign the listed connections were requested with
};
