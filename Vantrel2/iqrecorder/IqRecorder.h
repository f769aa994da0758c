#pragma once

#include "IQFileFormat.h"
#include "IqRecorderOption.h"

#include <QObject>
#include <QPointer>

class QSettings;

// The program's IQ recorder settings: owns the options page and its settings group
// "IqRecorder", and announces the folder and format the device's recorder should use.
class IqRecorder : public QObject
{
    Q_OBJECT

public:
    // Created on the first call; destroyed with the application object.
    static IqRecorder* instance();

    IqRecorder();
    ~IqRecorder() override;

    // Parentless; other windows show or adopt it.
    IqRecorderOption* page;

    // Restores the page, then announces the folder it shows.
    void readSettings(QSettings* settings);
    void writeSettings(QSettings* settings) const;

signals:
    void pathChanged(QString path);
    void formathChanged(kv::file::IQFileFormat format);

private:
    // The page as long as it exists: a window that adopted it may have deleted it already.
    QPointer<IqRecorderOption> m_page;
};
