/*
 * Holds the recorder's folder and format: a differing format is announced by signal, a new path is
 * stored silently.
 */
#include "IQRecorderConfigure.h"

#include <utility>

IQRecorderConfigure::IQRecorderConfigure(QString path, QObject* parent)
    : QObject(parent), path(std::move(path))
{
}

void IQRecorderConfigure::setFormat(kv::file::IQFileFormat t_format)
{
    if (t_format == format)
        return;
    format = t_format;
    emit formatChanged(format);
}

void IQRecorderConfigure::setPath(QString path)
{
    this->path = std::move(path);
}
