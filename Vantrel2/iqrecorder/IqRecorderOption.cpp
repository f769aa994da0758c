/*
 * Fills the options page with a default folder, lets the operator pick another, and converts
 * between combo index and file format.
 */
#include "IqRecorderOption.h"

#include "PromptService.h"

#include <QDir>

IqRecorderOption::IqRecorderOption(QWidget* parent)
    : QWidget(parent)
{
    ui.setupUi(this);
    const QString home = QDir::homePath() + QStringLiteral("/Vantrel2");
    ui.lePath->setText(home);
    QDir().mkpath(home);
    connect(ui.pbOpen, &QPushButton::clicked, this, &IqRecorderOption::onOpenPath);
    // Connected only after setupUi, so filling the combo announces no format.
    connect(ui.cbIqFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { emit formathChanged(formatOfIndex(index)); });
}

kv::file::IQFileFormat IqRecorderOption::formatOfIndex(int index)
{
    using kv::file::IQFileFormat;
    // Index 2 and any other value, such as -1 for no selection, give Wave.
    return index == 0 ? IQFileFormat::Vantrel2 : index == 1 ? IQFileFormat::Hdsdr : IQFileFormat::Wave;
}

int IqRecorderOption::indexOfFormat(int format)
{
    switch (format) {
    case int(kv::file::IQFileFormat::Vantrel2):
        return 0;
    case int(kv::file::IQFileFormat::Hdsdr):
        return 1;
    case int(kv::file::IQFileFormat::Wave):
        return 2;
    default:
        return -1;
    }
}

void IqRecorderOption::onOpenPath()
{
    const QString dir = vtr::prompts().getExistingDirectory(
        this, tr("Open Directory"), ui.lePath->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled dialog returns an empty string; the path then stays and nothing is announced.
    if (dir.isEmpty())
        return;
    ui.lePath->setText(dir);
    emit pathChanged(dir);
}
