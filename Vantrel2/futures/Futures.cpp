/*
 * Runs up to ten external programs, one QProcess per row of a settings page. The widget and
 * process lists share the row number as index, and slots such as startProcess(), onError() and
 * closeApp() find their row by looking up sender(). Checking a row's box starts its program, so
 * reading settings starts programs just by setting boxes; unchecking stops nothing, that is left
 * to stopProcess(). Failures arrive in onError(), which unchecks the box and gives one notice per
 * start, unless m_stopping marks the end as wanted. Starting and stopping wait in the calling
 * thread.
 */
#include "Futures.h"

#include "CheckedConnect.h"
#include "EventLoopHelpers.h"
#include "PromptService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QTextCodec>

#include <utility>

namespace {

const QString kSettingsGroup = QStringLiteral("Futures");
const QString kProfileGroup = QStringLiteral("Features");
constexpr int kStartWaitMs = 1000;
constexpr int kRestartPauseMs = 100;

QString key(const char *name, int row)
{
    return QLatin1String(name) + QString::number(row);
}

} // namespace

Futures::Futures(QWidget *parent) : QWidget(parent)
{
    setObjectName("WidgetFutures");
    initGui();
}

Futures::~Futures()
{
    // A running program is killed with its process object; its last signals find no page.
    for (QProcess *process : qAsConst(processes)) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
        delete process;
    }
}

void Futures::initGui()
{
    if (layoutMain)
        return;
    Q_INIT_RESOURCE(futures);

    layoutMain = new QGridLayout(this);
    layoutMain->setObjectName("LayoutMain");
    layoutMain->setContentsMargins(4, 4, 4, 4);
    layoutMain->setSpacing(4);

    labelTitle = new QLabel(this);
    labelTitle->setObjectName("LabelTitle");
    layoutMain->addWidget(labelTitle, 0, 0, 1, 6); // across the row, so the first columns hug their buttons

    signalMapper = new QSignalMapper(this);
    signalMapper->setObjectName("SignalMapper");

    const QIcon closeIcon(QStringLiteral("://resource/MemoryPanel/entryPanelClose_hover.png"));
    m_stopping.fill(false, kRows);
    m_told.fill(false, kRows);
    // Each pass appends one entry to every list, so an index means the same program in all of
    // them; the slots rely on that.
    for (int row = 0; row < kRows; ++row) {
        auto *process = new QProcess(this);
        processes.append(process);

        auto *pathButton = new QPushButton(this);
        pathButton->setObjectName("buttonFutures");
        pathButtons.append(pathButton);

        auto *box = new QCheckBox(this);
        box->setObjectName("checkboxFutures");
        enableBoxes.append(box);

        auto *pathLabel = new QLabel(this);
        pathLabel->setObjectName("labelFutures");
        pathLabels.append(pathLabel);

        auto *argumentField = new QLineEdit(this);
        argumentField->setObjectName("lineEditFuturesArgument");
        argumentField->setFixedWidth(150);
        argumentFields.append(argumentField);

        argumentCaptions.append(new QLabel(this));

        auto *closeButton = new QPushButton(this);
        closeButton->setObjectName("pbFeaturesCloseApp");
        closeButton->setFlat(true);
        closeButton->setIcon(closeIcon);
        closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        closeButtons.append(closeButton);

        // Grid row 0 holds the title, so program row 0 sits in grid row 1 and row 9 in grid row
        // 10.
        const int gridRow = row + 1;
        layoutMain->addWidget(box, gridRow, 0);
        layoutMain->addWidget(pathButton, gridRow, 1);
        layoutMain->addWidget(closeButton, gridRow, 2);
        layoutMain->addWidget(pathLabel, gridRow, 3);
        layoutMain->addWidget(argumentCaptions.last(), gridRow, 4);
        layoutMain->addWidget(argumentField, gridRow, 5);
    }
    // The path takes the width; the spacer only fills the height under the rows.
    layoutMain->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), kRows + 1, 2);
    layoutMain->setColumnStretch(3, 1);
    setRowTexts();

    for (int row = 0; row < kRows; ++row) {
        QProcess *process = processes[row];
        CHECKED_CONNECT(process, SIGNAL(errorOccurred(QProcess::ProcessError)), this,
                        SLOT(onError(QProcess::ProcessError)));
        CHECKED_CONNECT(process, SIGNAL(finished(int, QProcess::ExitStatus)), this,
                        SLOT(onFinished(int, QProcess::ExitStatus)));
        CHECKED_CONNECT(process, SIGNAL(readyReadStandardError()), this, SLOT(onReadyReadStandardError()));
        CHECKED_CONNECT(process, SIGNAL(readyReadStandardOutput()), this, SLOT(onReadyReadStandardOutput()));
        CHECKED_CONNECT(process, SIGNAL(started()), this, SLOT(onStarted()));
        CHECKED_CONNECT(process, SIGNAL(stateChanged(QProcess::ProcessState)), this,
                        SLOT(onStateChanged(QProcess::ProcessState)));

        signalMapper->setMapping(pathButtons[row], row);
        CHECKED_CONNECT(pathButtons[row], SIGNAL(clicked()), signalMapper, SLOT(map()));
        CHECKED_CONNECT(enableBoxes[row], SIGNAL(toggled(bool)), this, SLOT(startProcess(bool)));
        CHECKED_CONNECT(closeButtons[row], SIGNAL(clicked()), this, SLOT(closeApp()));
    }
    CHECKED_CONNECT(signalMapper, SIGNAL(mappedInt(int)), this, SLOT(openProcessPath(int)));
}

void Futures::setRowTexts()
{
    labelTitle->setText(tr("Select the programs to launch together with Vantrel2:"));
    for (int row = 0; row < kRows; ++row) {
        argumentCaptions[row]->setText(tr("  arguments:"));
        pathButtons[row]->setText(tr("Prog") + QLatin1Char(' ') + QString::number(row + 1));
    }
}

void Futures::retranslate()
{
    setRowTexts();
}

QByteArray Futures::encodeArguments(const QString &text)
{
    return text.toUtf8();
}

QString Futures::decodeArguments(const QVariant &stored)
{
    // The callers' defaults for a missing key are strings and come through here unchanged.
    if (stored.type() == QVariant::String)
        return stored.toString();
    const QByteArray bytes = stored.toByteArray();
    QTextCodec::ConverterState state;
    // MIB 106 is UTF-8. The bytes C3 A9 decode to é, but a lone E9 is an unfinished sequence,
    // counts in remainingChars and is read as Latin-1, which also gives é.
    const QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return QString::fromLatin1(bytes);
    return text;
}

// Settings and profile differ only in the group: row 3 has the keys Path3, Enable3 and arguments3
// in either.
void Futures::write(QSettings *settings, const QString &group)
{
    settings->beginGroup(group);
    for (int row = 0; row < kRows; ++row) {
        settings->setValue(key("Path", row), pathLabels[row]->text());
        settings->setValue(key("Enable", row), enableBoxes[row]->isChecked());
        settings->setValue(key("arguments", row), encodeArguments(argumentFields[row]->text()));
    }
    settings->endGroup();
}

void Futures::writeSettings(QSettings *settings)
{
    write(settings, kSettingsGroup);
}

void Futures::writeProfile(QSettings *settings)
{
    write(settings, kProfileGroup);
}

void Futures::readSettings(QSettings *settings)
{
    // The boxes start unchecked, so every row stored as enabled starts its program here.
    settings->beginGroup(kSettingsGroup);
    for (int row = 0; row < kRows; ++row) {
        pathLabels[row]->setText(settings->value(key("Path", row), QString()).toString());
        argumentFields[row]->setText(decodeArguments(settings->value(key("arguments", row), QString())));
        // The box comes last: setting it runs startProcess() at once, which takes path and
        // arguments from the two widgets filled above.
        enableBoxes[row]->setChecked(settings->value(key("Enable", row), false).toBool());
    }
    settings->endGroup();
}

void Futures::readProfile(QSettings *settings)
{
    settings->beginGroup(kProfileGroup);
    for (int row = 0; row < kRows; ++row) {
        QLabel *pathLabel = pathLabels[row];
        QCheckBox *box = enableBoxes[row];
        // A missing key falls back to what the row shows now, so a profile without these entries
        // changes nothing.
        const QString path = settings->value(key("Path", row), pathLabel->text()).toString();
        const bool changed = path != pathLabel->text();
        if (changed)
            pathLabel->setText(path);
        argumentFields[row]->setText(
            decodeArguments(settings->value(key("arguments", row), argumentFields[row]->text())));
        const bool enable = settings->value(key("Enable", row), box->isChecked()).toBool();
        // setChecked() emits toggled only on a change, so a row that stays checked with a new path
        // has to go off and on again. With A running and B stored, the box goes off, stopProcess()
        // ends A and the setChecked() below starts B.
        if (enable && box->isChecked() && changed) {
            box->setChecked(false);
            stopProcess(row);
            waitWithEventLoop(kRestartPauseMs);
        }
        // An unchanged check leaves a running program alone, with its old arguments.
        box->setChecked(enable);
    }
    settings->endGroup();
}

// The boxes stay checked, because onError() ignores a row being stopped, so settings written
// afterwards still have the rows enabled. Rows are ended one after another: ten programs that
// ignore the request take about 10 x 2000 ms = 20 s with the default wait.
void Futures::terminateAll()
{
    for (int row = 0; row < kRows; ++row)
        stopProcess(row);
}

void Futures::stopProcess(int row)
{
    QProcess *process = processes[row];
    if (process->state() == QProcess::NotRunning)
        return;
    // waitForFinished() and close() deliver the process's signals before they return, and a killed
    // program is reported as crashed. The flag makes onError() pass over that, so it must stay set
    // until both calls are done.
    m_stopping[row] = true;
    process->terminate();
    if (!process->waitForFinished(m_stopWaitMs))
        process->close(); // kills it
    m_stopping[row] = false;
}

// Lifts only the connection to startProcess(), so resetting a row from within that slot does not
// enter it again, while other listeners of the box still hear the change.
void Futures::uncheckQuietly(int row)
{
    QCheckBox *box = enableBoxes[row];
    CHECKED_DISCONNECT(box, SIGNAL(toggled(bool)), this, SLOT(startProcess(bool)));
    box->setChecked(false);
    CHECKED_CONNECT(box, SIGNAL(toggled(bool)), this, SLOT(startProcess(bool)));
}

void Futures::startProcess(bool on)
{
    const int row = enableBoxes.indexOf(qobject_cast<QCheckBox *>(sender()));
    if (row < 0 || !on)
        return; // unchecking leaves a running program running
    // An unchecked row's program may still run, and a QProcess cannot start a second one
    // meanwhile, so it is ended first.
    stopProcess(row);

    const QString path = pathLabels[row]->text();
    const QFileInfo program(path);
    // isFile() turns away folders, which can count as executable too. A row turned away here is
    // unchecked without a message.
    if (path.isEmpty() || !program.isFile() || !program.isExecutable()) {
        uncheckQuietly(row);
        return;
    }
    QProcess *process = processes[row];
    // Cleared before start(), which can report a failure from inside the call; each start thus has
    // one notice to give.
    m_told[row] = false;
    process->setWorkingDirectory(program.absolutePath());
    // Arguments are cut at each space and empty pieces dropped. Quotes have no special meaning: -f
    // "my file" becomes three arguments.
    process->start(program.absoluteFilePath(), argumentFields[row]->text().split(' ', Qt::SkipEmptyParts),
                   QIODevice::ReadWrite);
    process->waitForStarted(kStartWaitMs);
}

// Runs inside the process's own signal: nothing here may wait for it. A program that crashed is
// gone already (its process id may be another's by now), one that failed to start never ran;
// any other error ends one that still runs, without waiting.
void Futures::onError(QProcess::ProcessError error)
{
    auto *process = qobject_cast<QProcess *>(sender());
    const int row = processes.indexOf(process);
    if (row < 0 || m_stopping[row])
        return;
    enableBoxes[row]->setChecked(false);
    if (error != QProcess::Crashed && error != QProcess::FailedToStart && process->state() != QProcess::NotRunning)
        process->kill();
    // Killing a program after, say, a write error brings a second error, Crashed, later on; that
    // call finds the flag already true and gives no second notice.
    if (std::exchange(m_told[row], true))
        return;
    const bool started = error != QProcess::FailedToStart && error != QProcess::Timedout;
    vtr::PromptService::Message notice;
    notice.kind = vtr::PromptService::Kind::Warning;
    notice.parent = this;
    notice.title = QApplication::applicationName();
    notice.text = (started ? tr("The program %1 stopped unexpectedly.") : tr("The program %1 could not be started."))
                      .arg(QDir::toNativeSeparators(process->program()));
    vtr::prompts().notice(notice);
}

// A normal end leaves the box checked, so the row is still stored as enabled; a crash goes to
// onError(), which unchecks it.
void Futures::onFinished(int, QProcess::ExitStatus) {}

// Nothing reads the programs' output: it is dropped, so a talkative program cannot grow our memory.
void Futures::onReadyReadStandardError()
{
    if (auto *process = qobject_cast<QProcess *>(sender()))
        process->readAllStandardError();
}

void Futures::onReadyReadStandardOutput()
{
    if (auto *process = qobject_cast<QProcess *>(sender()))
        process->readAllStandardOutput();
}

void Futures::onStarted() {}

void Futures::onStateChanged(QProcess::ProcessState) {}

void Futures::openProcessPath(int row)
{
    if (row < 0 || row >= kRows)
        return;
    const QString path =
        vtr::prompts().getOpenFileName(this, tr("Open File"), QDir::homePath(), tr("Programms (*)"));
    // An empty answer keeps the old path. A running program is not touched; the new path counts
    // from the next start.
    if (!path.isEmpty())
        pathLabels[row]->setText(QFileInfo(path).absoluteFilePath());
}

void Futures::closeApp()
{
    const int row = closeButtons.indexOf(qobject_cast<QPushButton *>(sender()));
    if (row < 0)
        return;
    // The row is emptied before the question, so it is empty whatever the answer; after No the
    // program runs on until, for example, terminateAll() ends it.
    enableBoxes[row]->setChecked(false);
    pathLabels[row]->clear();
    argumentFields[row]->clear();
    if (processes[row]->state() == QProcess::NotRunning)
        return;
    const auto answer = vtr::prompts().question(this, QApplication::applicationName(),
                                                tr("Do you want to close a running program?"),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The program may have ended while the question was open; stopProcess() checks its state
    // again.
    if (answer == QMessageBox::Yes)
        stopProcess(row);
}
