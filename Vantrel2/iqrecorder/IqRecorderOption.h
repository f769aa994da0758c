#pragma once

#include "IQFileFormat.h"
#include "IqRecorderOptionForm.h"

#include <QWidget>

// The options page of the IQ recorder: the folder the files go to and their format.
class IqRecorderOption : public QWidget
{
    Q_OBJECT

public:
    explicit IqRecorderOption(QWidget* parent = nullptr);

    Ui_IqRecorderOption ui;

    // The format of a combo index and back (index -1 for a value that is not a format).
    static kv::file::IQFileFormat formatOfIndex(int index);
    static int indexOfFormat(int format);

signals:
    void pathChanged(QString path);
    void formathChanged(kv::file::IQFileFormat format);

public slots:
    void onOpenPath();
};
