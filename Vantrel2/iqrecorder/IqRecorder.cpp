/*
 * Keeps the recorder's folder and format in the widgets of its options page and passes the page's
 * change signals on as its own; readSettings fills the widgets and writeSettings reads them back.
 */
#include "IqRecorder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

namespace {

QPointer<IqRecorder> g_recorder;

void deleteRecorder()
{
    // The guarded pointer is null if the recorder has already gone, and deleting null does
    // nothing.
    delete g_recorder.data();
}

const QString kGroup = QStringLiteral("IqRecorder");

} // namespace

IqRecorder* IqRecorder::instance()
{
    // GUI thread: the recorder owns a widget.
    static IqRecorder* recorder = [] {
        g_recorder = new IqRecorder;
        qAddPostRoutine(deleteRecorder);
        return g_recorder.data();
    }();
    return recorder;
}

IqRecorder::IqRecorder()
    : page(new IqRecorderOption), m_page(page)
{
    connect(page, &IqRecorderOption::pathChanged, this, &IqRecorder::pathChanged);
    connect(page, &IqRecorderOption::formathChanged, this, &IqRecorder::formathChanged);
}

IqRecorder::~IqRecorder()
{
    delete m_page.data();
}

void IqRecorder::readSettings(QSettings* settings)
{
    settings->beginGroup(kGroup);
    const QString path = QString::fromUtf8(settings->value(QStringLiteral("path")).toByteArray());
    // A folder that no longer exists is skipped, so the page keeps the path it shows.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        page->ui.lePath->setText(path);
    // The file stores the format's number, not the combo index; an unknown number gives -1 and
    // leaves the selection.
    const int index = IqRecorderOption::indexOfFormat(settings->value(QStringLiteral("format"), 0).toInt());
    if (index >= 0)
        page->ui.cbIqFormat->setCurrentIndex(index);
    settings->endGroup();
    // The recorder writes where the page says from the start, not only after "Open".
    emit pathChanged(page->ui.lePath->text());
}

void IqRecorder::writeSettings(QSettings* settings) const
{
    settings->beginGroup(kGroup);
    settings->setValue(QStringLiteral("path"), page->ui.lePath->text().toUtf8());
    settings->setValue(QStringLiteral("format"),
                       int(IqRecorderOption::formatOfIndex(page->ui.cbIqFormat->currentIndex())));
    settings->endGroup();
}
