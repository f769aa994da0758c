// The CAT channel's page: its widgets, the log, and the settings and profiles it is kept in.
#include "Control.h"

#include "CheckedConnect.h"
#include "Options.h"
#include "SerialPortControl.h"

#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QStandardItemModel>
#include <QTextDocument>

#include <cerrno>

#include <sys/stat.h>

namespace {

// Paragraphs the log keeps; older ones go first.
constexpr int kLogParagraphs = 5000;

// Programs on this machine reach a channel through a pseudo-terminal, which the port list never
// shows: an absolute path to a character device is offered as it is.
bool isCharacterDevice(const QString& name)
{
    // The struct keyword is needed because the system gives a type and a function the same name,
    // stat. The call follows symbolic links, so a link that leads to a character device counts as
    // one.
    struct stat info {};
    return QDir::isAbsolutePath(name) && ::stat(QFile::encodeName(name).constData(), &info) == 0
        && S_ISCHR(info.st_mode);
}

// A path the CAT port box keeps: a character device, or one not there yet (a pseudo-terminal a
// program makes after this one started). Anything else that exists is no port.
bool isPortPath(const QString& name)
{
    // errno means something only when the call failed, so it is read in that branch alone. A
    // failure other than ENOENT, such as a directory that may not be searched, rejects the path.
    struct stat info {};
    return QDir::isAbsolutePath(name)
        && (::stat(QFile::encodeName(name).constData(), &info) != 0 ? errno == ENOENT : S_ISCHR(info.st_mode));
}

// Adds the path to the box, or finds it there; a path not there now is listed greyed.
int listPortPath(QComboBox* box, const QString& name)
{
    // MatchFixedString alone ignores case. Paths that differ only in case can be different
    // devices, so the case flag is added.
    int index = box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->addItem(name);
        index = box->count() - 1;
    }
    // The state is worked out again on every call, also for an entry that was already listed, so a
    // device that has appeared since is no longer grey. A greyed entry can't be picked from the
    // list, but setCurrentIndex still selects it.
    if (auto* model = qobject_cast<QStandardItemModel*>(box->model()))
        if (QStandardItem* item = model->item(index))
            item->setEnabled(isCharacterDevice(name));
    return index;
}

} // namespace

// Must run before the other methods here, since they all go through m_page. Initial values are put
// into the boxes before the signals are connected, so filling them sets off none of the slots.
void Control::createObjects()
{
    m_aux[0].control = new SerialPortControl(this);
    m_aux[1].control = new SerialPortControl(this);

    m_page = new Options;
    Ui::SorrelV1Options& ui = m_page->ui;
    ui.tbLog->hide();
    ui.pbClear->hide();
    ui.tbLog->document()->setMaximumBlockCount(kLogParagraphs);
    if (m_channel > 0)
        ui.chbAntSw->hide();

    // Row 0 is the PTT port and row 1 the foot switch. Each row points at its own open flag,
    // widgets and slot, so code can serve either port by index. The slot must be the one connected
    // to that row's enable box below.
    m_aux[0].open = &m_pttOpen;
    m_aux[0].name = ui.cbPortNamePTT;
    m_aux[0].enable = ui.chbEnablePtt;
    m_aux[0].rts = ui.chbRTS;
    m_aux[0].dtr = ui.chbDTR;
    m_aux[0].slot = &Control::openPTT;
    m_aux[0].title = "Vantrel2 CAT PTT";
    m_aux[0].source = 3;
    m_aux[1].open = &m_footSwitchOpen;
    m_aux[1].name = ui.cbPortNameFootSwitch;
    m_aux[1].enable = ui.chbEnableFootswitch;
    m_aux[1].rts = ui.chbRTS_FootSwitch;
    m_aux[1].dtr = ui.chbDTR_FootSwitch;
    m_aux[1].slot = &Control::openFootSw;
    m_aux[1].title = "Vantrel2 CAT FOOTSWITCH";
    m_aux[1].source = 4;

    CHECKED_CONNECT(ui.chbGlobalVolumeControl, &QCheckBox::toggled, this, &Control::onGlobalVolumeControl);

    for (QComboBox* box : {ui.cbPortName, ui.cbPortNamePTT, ui.cbPortNameFootSwitch}) {
        box->clear();
        box->addItems(m_aux[0].control->port()->availablePorts());
    }

    // lineEdit() is null for a box that is not editable, so cbPortName has to stay editable in the
    // form. The signal comes on Enter or when the field loses focus, not on each key.
    CHECKED_CONNECT(ui.cbPortName->lineEdit(), &QLineEdit::editingFinished, this, &Control::takeTypedPort);

    CHECKED_CONNECT(ui.chbAntSw, &QCheckBox::toggled, this, &Control::changedAntSwEnable);
    CHECKED_CONNECT(ui.chbFR, &QCheckBox::toggled, this, &Control::changedEnableFR);
    CHECKED_CONNECT(ui.chbEnable, &QCheckBox::toggled, this, &Control::openCAT);
    CHECKED_CONNECT(ui.chbEnablePtt, &QCheckBox::toggled, this, &Control::openPTT);
    CHECKED_CONNECT(ui.chbEnableFootswitch, &QCheckBox::toggled, this, &Control::openFootSw);
    // Queued, so appendLog runs from this object's event loop and not inside the emitting call.
    // Widgets may be touched only there, whichever thread emits the signal.
    CHECKED_CONNECT(this, &Control::logMessage, this, &Control::appendLog, Qt::QueuedConnection);

    // The line poll reads copies of the two selections, never the widgets.
    m_pttLine = ui.cbPttLine->currentIndex();
    // An index already set in the form emits no signal, so the starting values have to be copied
    // by hand. Later changes arrive through selectLine, with true for the PTT line and false for
    // the key line.
    m_keyLine = ui.cbKeyLine->currentIndex();
    CHECKED_CONNECT(ui.cbPttLine, qOverload<int>(&QComboBox::currentIndexChanged), this,
                    [this](int index) { selectLine(true, index); });
    CHECKED_CONNECT(ui.cbKeyLine, qOverload<int>(&QComboBox::currentIndexChanged), this,
                    [this](int index) { selectLine(false, index); });
    // An input whose box is unticked no longer holds the transmitter.
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the lambda outlives the loop. The last argument
        // of releaseAuxLine tells the inputs apart: true for RTS, false for DTR.
        CHECKED_CONNECT(m_aux[i].rts, &QCheckBox::toggled, this, [this, i](bool on) {
            if (!on)
                releaseAuxLine(i, true);
        });
        CHECKED_CONNECT(m_aux[i].dtr, &QCheckBox::toggled, this, [this, i](bool on) {
            if (!on)
                releaseAuxLine(i, false);
        });
    }
}

// Turns typed text into a selection or discards it. A listed name is selected, a path that passes
// isPortPath is added and selected, and other text, say "abc" with no such entry, leaves the index
// at -1 and the selection as it was.
void Control::takeTypedPort()
{
    QComboBox* box = m_page->ui.cbPortName;
    const QString name = box->currentText().trimmed();
    int index = box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An absolute path goes through listPortPath even when it was found, which adds no second
    // entry but refreshes its greyed state.
    if ((index < 0 || QDir::isAbsolutePath(name)) && isPortPath(name))
        index = listPortPath(box, name);
    if (index >= 0)
        box->setCurrentIndex(index);
    // After rejected text this brings back the name of the selected entry, so the field never
    // shows a port that is not the selected one. With nothing selected it becomes empty.
    box->setEditText(box->itemText(box->currentIndex()));
}

// Writing an item's present text again counts as no change, so each text is replaced by blanks and
// then put back. Both writes reach the box as changes and make it refresh its items, while the
// selected index stays the same.
void Control::on4K(bool /*state*/)
{
    const Ui::SorrelV1Options& ui = m_page->ui;
    for (QComboBox* box : {ui.cbPortName, ui.cbParity, ui.cbData, ui.cbStopBit, ui.cbBoudRate, ui.cbPttLine,
                           ui.cbKeyLine, ui.cbPortNamePTT, ui.cbPortNameFootSwitch}) {
        for (int i = 0; i < box->count(); ++i) {
            const QString text = box->itemText(i);
            box->setItemText(i, QStringLiteral("  "));
            box->setItemText(i, text);
        }
    }
}

void Control::appendLog(QString text, bool trx)
{
    const Ui::SorrelV1Options& ui = m_page->ui;
    // Checked on delivery, so lines still queued when the box is unticked are dropped too.
    if (!ui.chbLog->isChecked())
        return;
    // The client's text is shown, never interpreted.
    ui.tbLog->append(QLatin1String(trx ? "<FONT color=blue >" : "<FONT color=green >") + text.toHtmlEscaped()
                     + QLatin1String("</FONT>"));
}

// Losing the transmitter unticks both auxiliary ports and resets both line selections through the
// widgets, so the connected slots do the work. Getting it back only shows the widgets again; the
// earlier ticks and selections are not restored.
void Control::setTxAvailable(bool state)
{
    m_txAvailable = state;
    Ui::SorrelV1Options& ui = m_page->ui;
    if (!state) {
        ui.chbEnablePtt->setChecked(false);
        ui.chbEnableFootswitch->setChecked(false);
        ui.cbPttLine->setCurrentIndex(0);
        ui.cbKeyLine->setCurrentIndex(0);
        // With the selections at "None" no poll passes a line on once the lock is ours.
        Lock lock(*m_portLock);
        releaseCatRequests();
    }
    // The list type is spelled out because the widgets have different classes, from which the
    // compiler can't deduce one common pointer type.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui.cbPortNamePTT, ui.chbEnablePtt, ui.chbDTR, ui.chbRTS, ui.cbPortNameFootSwitch,
             ui.chbEnableFootswitch, ui.chbDTR_FootSwitch, ui.chbRTS_FootSwitch, ui.cbPttLine, ui.cbKeyLine,
             ui.lbPortNamePtt, ui.lbDtr, ui.lbRts, ui.lbPortNamePtt_2, ui.lbDtr_2, ui.lbRts_2, ui.lbPttLine,
             ui.lbKeyLine})
        widget->setVisible(state);
}

// --- Settings and profiles ----------------------------------------------------------------------

void Control::writeSettings(QSettings* settings) { writePage(settings, false); }
void Control::readSettings(QSettings* settings) { readPage(settings, false); }
void Control::writeProfile(QSettings* settings) { writePage(settings, true); }
void Control::readProfile(QSettings* settings) { readPage(settings, true); }

// Channel 1 is kept in group "Options1" for settings and "RX1" for a profile, and the three port
// names also have different keys in each. readPage uses the same groups and keys, so a change here
// must be made there too.
void Control::writePage(QSettings* settings, bool profile)
{
    const Ui::SorrelV1Options& ui = m_page->ui;
    settings->beginGroup(QLatin1String(profile ? "RX" : "Options") + QString::number(m_channel));
    settings->setValue(QStringLiteral("AntSw"), ui.chbAntSw->isChecked());
    settings->setValue(QStringLiteral("EnableFR"), ui.chbFR->isChecked());
    settings->setValue(QStringLiteral("GlobalVolume"), ui.chbGlobalVolumeControl->isChecked());
    settings->setValue(QLatin1String(profile ? "Name" : "CAT_Name"), ui.cbPortName->currentText().toLatin1());
    // These boxes are saved by position, so reordering their entries in the form changes what
    // stored values mean. Ports are saved by name, because their positions depend on the ports
    // present.
    settings->setValue(QStringLiteral("Parity"), ui.cbParity->currentIndex());
    settings->setValue(QStringLiteral("Data"), ui.cbData->currentIndex());
    settings->setValue(QStringLiteral("StopBit"), ui.cbStopBit->currentIndex());
    settings->setValue(QStringLiteral("BoudRate"), ui.cbBoudRate->currentIndex());
    settings->setValue(QStringLiteral("PttLine"), ui.cbPttLine->currentIndex());
    settings->setValue(QStringLiteral("KeyLine"), ui.cbKeyLine->currentIndex());
    settings->setValue(QStringLiteral("Enable"), ui.chbEnable->isChecked());
    settings->setValue(QLatin1String(profile ? "PttName" : "PTT_Name"), ui.cbPortNamePTT->currentText().toLatin1());
    settings->setValue(QStringLiteral("DTR"), ui.chbDTR->isChecked());
    settings->setValue(QStringLiteral("RTS"), ui.chbRTS->isChecked());
    settings->setValue(QStringLiteral("EnablePtt"), ui.chbEnablePtt->isChecked());
    settings->setValue(QLatin1String(profile ? "PttNameFootSw" : "FootSW_Name"),
                       ui.cbPortNameFootSwitch->currentText().toLatin1());
    settings->setValue(QStringLiteral("DTR_FootSw"), ui.chbDTR_FootSwitch->isChecked());
    settings->setValue(QStringLiteral("RTS_FootSw"), ui.chbRTS_FootSwitch->isChecked());
    settings->setValue(QStringLiteral("EnableFootSw"), ui.chbEnableFootswitch->isChecked());
    settings->endGroup();
}

// Widgets are set in key order, so each port is switched on only after its own settings.
void Control::readPage(QSettings* settings, bool profile)
{
    const Ui::SorrelV1Options& ui = m_page->ui;
    // A profile may lack the enable keys, so the present ticks are noted first and used as
    // fallbacks. The boxes are then unticked because ticking a ticked box emits nothing: without
    // this an enabled port would not be opened again with the profile's values.
    bool enable = false, enablePtt = false, enableFootSw = false;
    if (profile) {
        enable = ui.chbEnable->isChecked();
        enablePtt = ui.chbEnablePtt->isChecked();
        enableFootSw = ui.chbEnableFootswitch->isChecked();
        ui.chbEnable->setChecked(false);
        ui.chbEnablePtt->setChecked(false);
        ui.chbEnableFootswitch->setChecked(false);
    }

    // Options: the read default; profile: the widget's current state.
    auto readBool = [&](const char* key, QCheckBox* box, bool optionsDefault) {
        const bool fallback = profile ? box->isChecked() : optionsDefault;
        box->setChecked(settings->value(QLatin1String(key), fallback).toBool());
    };
    auto readIndex = [&](const char* key, QComboBox* box, int optionsDefault) {
        // A missing or non-numeric value leaves ok false, and an index outside the box is refused
        // as well. A stored 9 in a box of 5 entries gives the default for settings and changes
        // nothing for a profile.
        const QVariant value = settings->value(QLatin1String(key));
        bool ok = false;
        const int index = value.toInt(&ok);
        if (ok && index >= 0 && index < box->count())
            box->setCurrentIndex(index);
        else if (!profile)
            box->setCurrentIndex(optionsDefault);
    };
    // A name that can't be matched leaves the selection alone in both modes. Only the CAT box may
    // gain an entry here, so a saved pseudo-terminal path is kept even before its device exists;
    // the other two take listed names only.
    auto readName = [&](const char* key, QComboBox* box, bool catPort) {
        const QString name = QString::fromLatin1(settings->value(QLatin1String(key)).toByteArray());
        int index = box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index < 0 && catPort && isPortPath(name))
            index = listPortPath(box, name);
        if (index >= 0)
            box->setCurrentIndex(index);
    };

    settings->beginGroup(QLatin1String(profile ? "RX" : "Options") + QString::number(m_channel));
    readBool("AntSw", ui.chbAntSw, false);
    readBool("EnableFR", ui.chbFR, true);
    // Without this key the box is cleared for a profile too, whereas readBool would keep its
    // state.
    ui.chbGlobalVolumeControl->setChecked(settings->value(QStringLiteral("GlobalVolume"), false).toBool());
    readName(profile ? "Name" : "CAT_Name", ui.cbPortName, true);
    readIndex("Parity", ui.cbParity, 0);
    readIndex("Data", ui.cbData, 3);
    readIndex("StopBit", ui.cbStopBit, 0);
    readIndex("BoudRate", ui.cbBoudRate, 3);
    readIndex("PttLine", ui.cbPttLine, 0);
    readIndex("KeyLine", ui.cbKeyLine, 0);
    // The tick runs openCAT at once, so everything the CAT port needs has to be read above this
    // line. If the box was ticked and the profile has no such key, the fallback is true and the
    // port is switched on again.
    ui.chbEnable->setChecked(settings->value(QStringLiteral("Enable"), enable).toBool());
    readName(profile ? "PttName" : "PTT_Name", ui.cbPortNamePTT, false);
    readBool("DTR", ui.chbDTR, false);
    readBool("RTS", ui.chbRTS, false);
    ui.chbEnablePtt->setChecked(settings->value(QStringLiteral("EnablePtt"), enablePtt).toBool());
    readName(profile ? "PttNameFootSw" : "FootSW_Name", ui.cbPortNameFootSwitch, false);
    readBool("DTR_FootSw", ui.chbDTR_FootSwitch, false);
    readBool("RTS_FootSw", ui.chbRTS_FootSwitch, false);
    ui.chbEnableFootswitch->setChecked(settings->value(QStringLiteral("EnableFootSw"), enableFootSw).toBool());
    settings->endGroup();
}
