#pragma once

#include "IQFileFormat.h"

#include <QObject>
#include <QString>

// Folder and file format of the IQ recorder. The device plug-in reads both fields directly when a
// recording starts, so their layout is shared by the program and the plug-in.
class IQRecorderConfigure : public QObject
{
    Q_OBJECT

public:
    explicit IQRecorderConfigure(QString path, QObject* parent = nullptr);

    QString path;
    kv::file::IQFileFormat format = kv::file::IQFileFormat::Vantrel2;

public slots:
    void setFormat(kv::file::IQFileFormat t_format);
    void setPath(QString path);

signals:
    void formatChanged(kv::file::IQFileFormat format);
};
