// The control core's maintenance slots: main and accessory firmware updates, calibration records
// and files, the device information and the network address.
#include "ControlMarlet2.h"

#include "AccessoryFirmware.h"
#include "AddressRequest.h"
#include "CalibrationFile.h"
#include "CalibrationRecord.h"
#include "DefaultAddress.h"
#include "DeviceInformation.h"
#include "DeviceManagerAbstract.h"
#include "FirmwareImage.h"
#include "FirmwareUpdateGui.h"
#include "FirmwareUpdater.h"
#include "Options.h"
#include "PageAddressedLink.h"
#include "PaFirmwareDialog.h"
#include "PromptService.h"
#include "SwrMeterControl.h"
#include "UdpCmd2.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QtDebug>

namespace cal = marlet2::calibration;
namespace fw = marlet2::firmware;

namespace {

constexpr int kHeader = UdpCmd2::kHeaderSize;

// Fills only the fields that the message boxes here share. Callers that need buttons, a default
// button or an informative text set them on the returned message before showing it.
vtr::PromptService::Message box(vtr::PromptService::Kind kind, QWidget* parent, const QString& title,
                                const QString& text, int width)
{
    vtr::PromptService::Message m;
    m.kind = kind;
    m.parent = parent;
    m.title = title;
    m.text = text;
    m.minimumWidth = width;
    return m;
}

QString bootLoaderText()
{
    return ControlMarlet2::tr(
        "You need to activate the boot-loader mode, to reinstall the transceiver firmware.\n 1. Switch off the "
        "transceiver with the PWR button;\n 2. Press and hold the BT button on the rear panel of the transceiver "
        "(you will hear a light click);\n 3. Switch on the transceiver with the PWR button. The LED will blink with "
        "a single green light;\n 4. Release the BT button;\n 5. Press OK on this dialog window.");
}

// The spin boxes of the calibration pages, in record order.
struct CalibrationBoxes
{
    // The position in each list is the index in the calibration record, so reordering a list would
    // send values to the wrong band. preamp holds the HF boxes at 0..3, the VHF boxes at 4..7 and
    // the VHF LNA boxes at 8..11. swr covers just seven bands: index 1 is 40M there, but 80 in the
    // twelve-band lists. The pointers are borrowed from the options form, which must outlive this
    // object.
    explicit CalibrationBoxes(const Ui_Options& ui)
        : user{ui.dsb160, ui.dsb80, ui.dsb60, ui.dsb40, ui.dsb30, ui.dsb20,
               ui.dsb17,  ui.dsb15, ui.dsb12, ui.dsb10, ui.dsb6,  ui.dsb2}
        , preamp{ui.dsbHfPreampM20,     ui.dsbHfPreampM10,     ui.dsbHfPreampM0,     ui.dsbHfPreampP10,
                 ui.dsbVhfPreampM20,    ui.dsbVhfPreampM10,    ui.dsbVhfPreampM0,    ui.dsbVhfPreampP10,
                 ui.dsbVhfPreampLNAM20, ui.dsbVhfPreampLNAM10, ui.dsbVhfPreampLNAM0, ui.dsbVhfPreampLNAP10}
        , powerMeter{ui.dsbPowerMeter160, ui.dsbPowerMeter80, ui.dsbPowerMeter60, ui.dsbPowerMeter40,
                     ui.dsbPowerMeter30,  ui.dsbPowerMeter20, ui.dsbPowerMeter17, ui.dsbPowerMeter15,
                     ui.dsbPowerMeter12,  ui.dsbPowerMeter10, ui.dsbPowerMeter6,  ui.dsbPowerMeter2}
        , power{ui.dsbManuf160, ui.dsbManuf80, ui.dsbManuf60, ui.dsbManuf40, ui.dsbManuf30, ui.dsbManuf20,
                ui.dsbManuf17,  ui.dsbManuf15, ui.dsbManuf12, ui.dsbManuf10, ui.dsbManuf6,  ui.dsbManuf2}
        , swr{ui.dsbSwrMeter160M, ui.dsbSwrMeter40M, ui.dsbSwrMeter20M, ui.dsbSwrMeter17M,
              ui.dsbSwrMeter12M,  ui.dsbSwrMeter6M,  ui.dsbSwrMeter2M}
        , of{ui.dsbOF0, ui.dsbOF1, ui.dsbOF2, ui.dsbOF3}
        , userFrequency(ui.dsbFreqCoeffUser)
        , adminFrequency(ui.dsbAdminFreqCorrect)
    {
    }

    // Reads the widgets as they stand now, so edits not yet written to the radio are included. The
    // loop relies on kBands being no larger than the 12 entries of the user list.
    cal::UserCalibration userValues() const
    {
        cal::UserCalibration v;
        for (int i = 0; i < cal::kBands; ++i)
            v.power[size_t(i)] = user[size_t(i)]->value();
        v.frequency = userFrequency->value();
        return v;
    }

    // A spin box clamps to its range and rounds to its decimals, so a later userValues() can
    // differ slightly from what was set here.
    void setUser(const cal::UserCalibration& v) const
    {
        for (int i = 0; i < cal::kBands; ++i)
            user[size_t(i)]->setValue(v.power[size_t(i)]);
        userFrequency->setValue(v.frequency);
    }

    // The getter decides which property of each box is collected. With value() the result is the
    // record to write or save; with minimum() or maximum() it is a record of limits, in which each
    // number sits at the same position as the value it bounds.
    template <typename Get>
    cal::AdminCalibration admin(Get get) const
    {
        cal::AdminCalibration v;
        for (size_t i = 0; i < 12; ++i) {
            v.preamp[i] = get(preamp[i]);
            v.powerMeter[i] = get(powerMeter[i]);
            v.power[i] = get(power[i]);
        }
        for (size_t i = 0; i < 7; ++i)
            v.swr[i] = get(swr[i]);
        for (size_t i = 0; i < 4; ++i)
            v.of[i] = get(of[i]);
        v.frequency = get(adminFrequency);
        return v;
    }

    // Mirrors admin() index for index. Setting a different number makes a spin box emit
    // valueChanged, so slots connected to these boxes run during the loops.
    void setAdmin(const cal::AdminCalibration& v) const
    {
        for (size_t i = 0; i < 12; ++i) {
            preamp[i]->setValue(v.preamp[i]);
            powerMeter[i]->setValue(v.powerMeter[i]);
            power[i]->setValue(v.power[i]);
        }
        for (size_t i = 0; i < 7; ++i)
            swr[i]->setValue(v.swr[i]);
        for (size_t i = 0; i < 4; ++i)
            of[i]->setValue(v.of[i]);
        adminFrequency->setValue(v.frequency);
    }

    std::array<QDoubleSpinBox*, 12> user;
    std::array<QDoubleSpinBox*, 12> preamp;
    std::array<QDoubleSpinBox*, 12> powerMeter;
    std::array<QDoubleSpinBox*, 12> power;
    std::array<QDoubleSpinBox*, 7> swr;
    std::array<QDoubleSpinBox*, 4> of;
    QDoubleSpinBox* userFrequency;
    QDoubleSpinBox* adminFrequency;
};

} // namespace

// Main firmware ----------------------------------------------------------------------------------

void ControlMarlet2::updateFirmware()
{
    // sender() is meaningful only while a signal is being delivered, so the origin is taken first.
    // A direct call counts as not coming from the button and may get the "up to date" question
    // below.
    const bool fromButton = sender() == m_options->ui.pbUpdate;
    if (m_started) {
        Open(false);
        emit forceClose();
    }
    // Cleared so that a version left from an earlier radio cannot decide the boot-loader step. It
    // stays empty when the radio is already in boot-loader mode, which skips that step.
    m_radioVersion.reset();
    const quint16 port = quint16(m_options->ui.sbPort->value());
    const QHostAddress address = marlet2::parseDecimalIpv4(m_options->ui.leSdrAddr->text());
    m_updater->setPort(port);
    m_updater->setAddress(address);

    // Starts away from 0, the value that means "up to date" below. A radio found in boot-loader
    // mode never gets its version compared and goes straight to the upgrade without that question.
    int mode = 3;
    // Held in an optional so that it can be ended before the updater starts. The early returns end
    // it through its destructor.
    std::optional<PageAddressedLink> link(*this);
    // No boot loader means that normal firmware should be running, so its information block is
    // requested. If that fails as well, nothing answered and the update stops.
    if (!m_udp->bootCheck()) {
        char info[UdpCmd2::kInfoSize] = {};
        if (!m_udp->readInfo(info)) {
            vtr::prompts().messageBox(box(vtr::PromptService::Kind::Critical, optionsWindow(), QString(),
                                          tr("Can not connect to Marlet2DX!"), 400));
            return;
        }
        m_radioVersion = DeviceInformation::fromBlock(info).major;
        mode = FirmwareUpdater::versionMode(info);
    }
    if (!fromButton && mode == 0) {
        auto m = box(vtr::PromptService::Kind::Information, optionsWindow(), QString(),
                     tr("Firmware is up to date.\t\t"), 400);
        m.informativeText = tr("Do you want to update firmware?");
        m.buttons = QMessageBox::Yes | QMessageBox::Cancel;
        m.defaultButton = QMessageBox::Cancel;
        if (vtr::prompts().messageBox(m) != QMessageBox::Yes)
            return;
    }
    // Versions 66 to 71 inclusive need the operator to enter boot-loader mode by hand; 65 or 72
    // goes straight on. The second bootCheck() confirms that the instructions were followed before
    // anything is handed to the updater.
    if (m_radioVersion && *m_radioVersion >= 66 && *m_radioVersion <= 71) {
        vtr::prompts().information(optionsWindow(), QStringLiteral("Vantrel2"), bootLoaderText());
        if (!m_udp->bootCheck()) {
            vtr::prompts().warning(optionsWindow(), QStringLiteral("Vantrel2"),
                                   tr("The transceiver is not in boot-loader mode!"));
            return;
        }
    }
    link.reset(); // the updater opens the channel itself
    m_updater->setPort(port);
    m_updater->setAddress(address);
    m_updater->retryUpgrade();
}

// Tuner and amplifier firmware -------------------------------------------------------------------

void ControlMarlet2::updateAtuFirmware(QString path)
{
    runAccessoryUpdate(fw::atuProcedure(), path, false);
}

void ControlMarlet2::updatePaFirmware(QString path)
{
    runAccessoryUpdate(fw::paProcedure(), path, false);
}

// Runs one procedure for both accessories: open the link, load and check the image, read the boot
// flag, enter the boot loader if needed, erase, write in chunks, reset. The image is checked
// before any command goes out, so a bad file cannot lead to an erased accessory. Once the dialog
// is visible, each exit must go through finish(), or the dialog would stay on screen.
void ControlMarlet2::runAccessoryUpdate(const fw::AccessoryProcedure& procedure, const QString& path,
                                        bool operatorFile)
{
    // The address is compared, not the content. Callers must pass the reference returned by
    // atuProcedure() itself, as a copy of it would be handled as the PA.
    const bool atu = &procedure == &fw::atuProcedure();
    const QString title = atu ? tr("ATU firmware") : tr("PA firmware");
    auto error = [&](const QString& text, const QString& boxTitle) {
        vtr::prompts().critical(optionsWindow(), boxTitle, text);
    };

    // Remembers who opened the link: one that was open before the call is left open at the end,
    // whether the update works or not.
    const bool wasOpen = m_opened.load();
    if (!wasOpen) {
        Open(true);
        if (!m_opened.load()) {
            error(tr("Failed to open UDP port!"), title);
            return;
        }
    }
    // A failed procedure closes the link it opened: the program shows the radio closed.
    const auto closeOpened = [this, wasOpen] {
        if (!wasOpen && m_opened.load())
            Open(false);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The built-in images are not shipped with the program.
        const bool builtIn = path.startsWith(QLatin1String(":/")) && !file.exists();
        error(builtIn ? tr("The firmware image is not included.") : tr("Failed to read firmware file!"),
              atu ? tr("ATU") : title);
        closeOpened();
        return;
    }
    // Created once and reused by later updates of either accessory, so the texts and the range are
    // set again on each run. The main window is its parent and deletes it. The flags leave the
    // title bar without a close button, so it cannot be dismissed there during a write.
    if (!m_paDialog) {
        m_paDialog = new PaFirmwareDialog(mainWindow());
        m_paDialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
    m_paDialog->title()->setText(atu ? tr("ATU firmware process") : tr("PA firmware process"));
    // A range of 0 to 0 shows a busy bar without a percentage. It stays so until the first chunk
    // is accepted, when the maximum becomes 100.
    m_paDialog->progressBar()->setRange(0, 0);
    m_paDialog->show();

    const QByteArray contents = file.readAll();
    file.close();
    // The flag picks between two loaders for the image, and both are given the length the
    // procedure expects. An empty result is reported like an unreadable file.
    std::optional<QByteArray> image = operatorFile ? fw::operatorAccessoryImage(contents, procedure.imageLength)
                                                   : fw::accessoryImage(contents, procedure.imageLength);
    // Runs after a successful update too. It refers to closeOpened by reference, so it must not
    // outlive this call.
    const auto finish = [this, &closeOpened] {
        m_paDialog->hide();
        closeOpened();
    };
    if (!image) {
        error(tr("Failed to read firmware file!"), title);
        finish();
        return;
    }

    // Empty means that the accessory did not answer, which has to stay distinct from an answer of
    // 0. With 0 the boot loader has yet to be entered; with another value that request is skipped.
    std::optional<quint8> bootFlag;
    if (atu) {
        if (const auto info = readAtuInfo())
            bootFlag = info->bootLoader;
    } else if (const auto info = queryPaInfo()) {
        bootFlag = info->bootLoader;
    }
    if (!bootFlag) {
        error(atu ? tr("Failed to read information about ATU!") : tr("Failed to read information about PA!"), title);
        finish();
        return;
    }
    // The answer to this request is not examined here. The erase that follows is the first step
    // whose reply decides whether the procedure goes on.
    if (*bootFlag == 0 && m_opened.load()) {
        QByteArray d = fw::accessoryRequest(procedure, procedure.toBootLoader);
        m_udp->send(d, true, fw::kToBootLoaderPeriodMs);
    }
    // The argument is a copy because send() works on the buffer it is given, and the same buffer
    // is then tested for acceptance. The tests run left to right: nothing is sent on a closed
    // link, and no reply is judged after a failed send.
    auto exchange = [this](QByteArray d, int period) {
        return m_opened.load() && m_udp->send(d, true, period) && fw::accessoryAccepted(d);
    };
    if (!m_opened.load() || !exchange(fw::accessoryRequest(procedure, procedure.erase), fw::kErasePeriodMs)) {
        error(tr("Failed to erase firmware!"), title);
        finish();
        return;
    }
    QProgressBar* bar = m_paDialog->progressBar();
    // j is the byte offset of the chunk in the image. Chunks go in order, each one accepted before
    // the next is sent, and a single refusal ends the update. The erase has been accepted by then,
    // so the accessory needs a full new run.
    for (int j = 0; j < procedure.imageLength; j += fw::kAccessoryChunk) {
        if (!exchange(fw::accessoryWriteRequest(procedure, *image, j), fw::kWritePeriodMs)) {
            error(tr("Failed to write firmware!"), title);
            finish();
            return;
        }
        if (bar->maximum() == 0)
            bar->setMaximum(100);
        bar->setValue(fw::accessoryProgress(procedure, j));
    }
    // finishUpdate() is reached only when all chunks and the reset were accepted. The dialog is
    // hidden in both cases.
    if (exchange(fw::accessoryRequest(procedure, procedure.reset), fw::kResetPeriodMs))
        finishUpdate();
    else
        error(tr("Failed to reset!"), title);
    finish();
}

// Calibration ------------------------------------------------------------------------------------

void ControlMarlet2::readUserCoeff()
{
    // The user record asks about defaults whenever its contents are refused, so the origin of the
    // call does not matter.
    readRecord(false, false);
}

void ControlMarlet2::readAdminCoeff()
{
    // Only a press of this button lets a refused record lead to the question about defaults. Reads
    // started elsewhere stay quiet.
    readRecord(true, sender() == m_options->ui.pbCoeReadMan);
}

// Fetches the record while the link is open, then closes a link it opened itself, and only then
// decodes the reply and fills the boxes. A record that arrives but fails decoding is handled apart
// from one that does not arrive.
void ControlMarlet2::readRecord(bool admin, bool fromButton)
{
    const Ui_Options& ui = m_options->ui;
    const bool wasOpen = m_opened.load();
    if (!wasOpen) {
        Open(true);
        if (!m_opened.load()) {
            qWarning() << (admin ? "Marlet2::readAdminCoeff(): Can't open device!"
                                 : "Marlet2::readUserCoeff(): Can't open device!");
            return;
        }
    }
    const auto reply = cal::read(*m_udp, admin ? cal::Record::Admin : cal::Record::User);
    if (!reply) {
        // wasOpen is not consulted here: a failed read closes the link even if it was in use
        // before the call.
        if (m_opened.load())
            Open(false);
        qWarning() << (admin ? "Marlet2::readAdminCoeff(): Can't readAdminCoeff()!"
                             : "Marlet2::readUserCoeff(): Can't readUserCoeff()!");
        vtr::prompts().messageBox(box(vtr::PromptService::Kind::Information, mainWindow(), QString(),
                                      admin ? tr("Can't read calibration!") : tr("Can't read user calibration!"),
                                      500));
        return;
    }
    // The ADC mode is a separate word, fetched only along with the user record. If it cannot be
    // read, the four check boxes keep their state and the calibration values are still loaded.
    if (!admin && m_opened.load()) {
        if (const auto word = cal::readAdcMode(*m_udp)) {
            ui.chbDITH->setChecked(*word & cal::AdcDither);
            ui.chbRand->setChecked(*word & cal::AdcRandom);
            ui.chbPga->setChecked(*word & cal::AdcPga);
            ui.chbBps->setChecked(*word & cal::AdcBypass);
        } else {
            vtr::prompts().warning(mainWindow(), QStringLiteral("Vantrel2"), tr("Can not read ADC mode!"));
        }
    }
    // Done before the boxes are filled and a question may wait for the operator, so a link opened
    // just for this read is not held meanwhile. Writing the defaults opens it again.
    if (!wasOpen && m_opened.load())
        Open(false);

    const CalibrationBoxes boxes(ui);
    // Shared by both records. A Yes leads to a default method, which asks for its own
    // confirmation, so nothing is written after this answer alone.
    const auto question = [this] {
        auto m = box(vtr::PromptService::Kind::Information, mainWindow(), QString(),
                     tr("User calibration isn,t correct!\nDo you want write default calibration value?"), 500);
        m.buttons = QMessageBox::Yes | QMessageBox::No;
        return vtr::prompts().messageBox(m) == QMessageBox::Yes;
    };
    if (!admin) {
        if (const auto values = cal::readUser(*reply)) {
            boxes.setUser(*values);
            return;
        }
        qWarning() << "Marlet2::readUserCoeff(): error crc!";
        if (question())
            defaultUserCoeff();
        return;
    }
    const auto values = cal::readAdmin(*reply);
    if (!values) {
        // The order matters: with fromButton false, question() is not called and no box appears.
        if (fromButton && question())
            defaultAdminCoeff();
        return;
    }
    boxes.setAdmin(*values);
    // The seven SWR coefficients occupy meter indexes 12 to 18: swr[0], the 160M box, goes to 12
    // and swr[6], the 2M box, to 18. onSwrCorrect() uses the same offset, and both must change
    // together.
    for (int i = 0; i < 7; ++i)
        m_swrMeter->setCoeff(12 + i, float(values->swr[size_t(i)]));
    // Keeps the manager's copy in step with the boxes. The power meter and SWR values are not
    // passed to it.
    if (m_manager) {
        for (uint i = 0; i < 12; ++i)
            m_manager->setRootPreampCorrection(0, i, values->preamp[i]);
        m_manager->setRootFreqCorrection(values->frequency);
        for (uint i = 0; i < 12; ++i)
            m_manager->setRootPowerCorrection(i, values->power[i]);
        for (uint i = 0; i < 4; ++i)
            m_manager->setRootOF(i, values->of[i]);
    }
}

void ControlMarlet2::writeUserCoeff()
{
    writeRecord(false);
}

void ControlMarlet2::writeAdminCoeff()
{
    writeRecord(true);
}

// Writes what the boxes show. A link that is already open is stopped with setStart(false) for the
// write and started again after success; a closed one is opened just for the write. The user
// record is preceded by the ADC mode.
void ControlMarlet2::writeRecord(bool admin)
{
    const Ui_Options& ui = m_options->ui;
    bool restart = false;
    if (m_opened.load()) {
        setStart(false);
        restart = true;
    } else {
        Open(true);
        if (!m_opened.load()) {
            qWarning() << (admin ? "Marlet2::writeAdminCoeff(): Can't open device!"
                                 : "Marlet2::writeUserCoeff(): Can't open device!");
            return;
        }
    }
    if (!admin) {
        // Built from zero, so an unchecked box clears its bit in the radio rather than leaving it
        // as it was. With only chbDITH and chbPga checked, the word is AdcDither | AdcPga.
        quint32 word = 0;
        word |= ui.chbDITH->isChecked() ? cal::AdcDither : 0u;
        word |= ui.chbRand->isChecked() ? cal::AdcRandom : 0u;
        word |= ui.chbPga->isChecked() ? cal::AdcPga : 0u;
        word |= ui.chbBps->isChecked() ? cal::AdcBypass : 0u;
        // A failure here only warns; the calibration record is still written below.
        if (!m_opened.load() || !cal::writeAdcMode(*m_udp, word))
            vtr::prompts().warning(mainWindow(), QStringLiteral("Vantrel2"), tr("Can not write ADC mode!"));
    }
    const CalibrationBoxes boxes(ui);
    const QByteArray datagram = admin ? cal::writeRequest(boxes.admin([](QDoubleSpinBox* b) { return b->value(); }))
                                      : cal::writeRequest(boxes.userValues());
    if (cal::write(*m_udp, admin ? cal::Record::Admin : cal::Record::User, datagram)) {
        // The link state is read again after the pause, before the CW parameters are sent once
        // more. This comes ahead of the restart or the close, while the link is still up.
        delayMs(50);
        if (m_opened.load())
            setCw(m_cwParam);
        if (restart)
            setStart(true);
        else if (m_opened.load())
            Open(false);
        return;
    }
    // After a failed write the link is closed in either case, and a radio that was running is not
    // started again.
    if (m_opened.load())
        Open(false);
    qWarning() << (admin ? "Marlet2::writeAdminCoeff(): Can't writeAdminCoeff()!"
                         : "Marlet2::writeUserCoeff(): Can't writeUserCoeff()!");
    vtr::prompts().messageBox(box(vtr::PromptService::Kind::Information, mainWindow(), QString(),
                                  admin ? tr("Can't write calibration!") : tr("Can't write user calibration!"), 500));
}

namespace {

// No is the default button, so pressing Enter by habit writes nothing.
bool confirmDefaults(QWidget* parent)
{
    auto m = box(vtr::PromptService::Kind::Information, parent, QString(),
                 ControlMarlet2::tr("You really want to write the default calibration?"), 500);
    m.buttons = QMessageBox::Yes | QMessageBox::No;
    m.defaultButton = QMessageBox::No;
    return vtr::prompts().messageBox(m) == QMessageBox::Yes;
}

} // namespace

void ControlMarlet2::defaultUserCoeff()
{
    if (!confirmDefaults(mainWindow()))
        return;
    // The boxes have to be filled first, because writeUserCoeff() takes its values from them. That
    // write also sends the ADC mode from the check boxes as they stand, which the defaults do not
    // touch. If it fails, the boxes still show the defaults.
    CalibrationBoxes(m_options->ui).setUser(cal::defaultUser());
    writeUserCoeff();
}

void ControlMarlet2::defaultAdminCoeff()
{
    if (!confirmDefaults(mainWindow()))
        return;
    // The defaults travel through the boxes, as for the user record, so the range of each box
    // applies to them too.
    CalibrationBoxes(m_options->ui).setAdmin(cal::defaultAdmin());
    writeAdminCoeff();
}

// Saves what the boxes show, which can differ from the record held in the radio. The link object
// has to live until saveToFile() returns, since that call uses the channel. The remembered folder
// changes only when one is returned.
void ControlMarlet2::writeAdminCoeffToFile()
{
    const CalibrationBoxes boxes(m_options->ui);
    const PageAddressedLink link(*this);
    const auto folder = cal::saveToFile(*m_udp, m_path, boxes.admin([](QDoubleSpinBox* b) { return b->value(); }));
    if (folder)
        m_path = *folder;
}

// The limits are two complete records, so each number from the file is paired with the range of
// its own box. With no result the boxes keep their values. This method does not write to the radio
// itself; writeAdminCoeff() does.
void ControlMarlet2::readAdminCoeffFromFile()
{
    const CalibrationBoxes boxes(m_options->ui);
    const auto minimum = boxes.admin([](QDoubleSpinBox* b) { return b->minimum(); });
    const auto maximum = boxes.admin([](QDoubleSpinBox* b) { return b->maximum(); });
    if (const auto values = cal::loadFromFile(m_path, minimum, maximum))
        boxes.setAdmin(*values);
}

// Device information and address -----------------------------------------------------------------

void ControlMarlet2::showInfo()
{
    const bool wasOpen = m_opened.load();
    if (!wasOpen) {
        Open(true);
        if (!m_opened.load())
            return;
    }
    // Read while the link is open, because the PA firmware and board numbers go into the same text
    // as the radio's own information.
    const PaInfo pa = readPaInfo();
    m_radioVersion.reset();
    const auto reply = query(command(0x1A, 0), 200);
    // fromBlock() takes a bare pointer without a length, so the size has to be proved here. A
    // shorter reply is treated like no reply.
    if (!reply || reply->size() < kHeader + DeviceInformation::kSize) {
        if (m_opened.load())
            Open(false);
        vtr::prompts().critical(m_mainWindow, QStringLiteral("Vantrel2"),
                                tr("Failed to get information about Marlet2DX!"));
        return;
    }
    // Closed before the box is shown, so the link does not stay open while the operator reads.
    if (!wasOpen)
        Open(false);
    const DeviceInformation info = DeviceInformation::fromBlock(reply->constData() + kHeader);
    m_radioVersion = info.major;
    auto m = box(vtr::PromptService::Kind::Information, m_mainWindow, QString(),
                 QStringLiteral("Information.\t\t\t\t\t"), 500);
    m.informativeText = info.text(pa.firmware, pa.pcb);
    vtr::prompts().messageBox(m);
}

// Confirms and checks the new address and port, sends them, closes the link and then makes them
// the current ones in the options. The last step matters because updateFirmware() takes its target
// from those fields.
void ControlMarlet2::setIpAddress()
{
    Ui_Options& ui = m_options->ui;
    if (!m_opened.load()) {
        Open(true);
        if (!m_opened.load()) {
            vtr::prompts().messageBox(
                box(vtr::PromptService::Kind::Critical, mainWindow(), QString(), tr("Can't open port!"), 500));
            return;
        }
    }
    const int currentPort = ui.sbPort->value();
    const int newPort = ui.sbWrPort->value();
    auto question = box(vtr::PromptService::Kind::Question, mainWindow(), QString(),
                        tr("Do you want to change the IP address and port?"), 500);
    question.informativeText = tr("Current IP: ") + ui.leSdrAddr->text() + tr("  current port: ")
        + QString::number(currentPort) + tr("\nNew IP: ") + ui.leSdrWrAddr->text() + tr("  new port: ")
        + QString::number(newPort);
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    if (vtr::prompts().messageBox(question) != QMessageBox::Yes)
        return;

    // The text is parsed only after the operator's consent. A null address means that it was
    // refused, and nothing has been sent by then.
    const QHostAddress address = marlet2::address::newAddress(ui.leSdrWrAddr->text());
    if (address.isNull()) {
        vtr::prompts().critical(mainWindow(), QString(), tr("Incorrect IP address!"));
        return;
    }
    // The stream takes the port after the command port, so 0 and 65535 cannot be given.
    const auto request = marlet2::address::request(address, newPort);
    if (!request) {
        vtr::prompts().critical(mainWindow(), QString(), tr("Incorrect port!"));
        return;
    }
    QByteArray d = *request;
    // With an unchanged port the answer can reach this channel, so a missing or negative one is an
    // error and the current fields stay as they were. With a new port silence is expected: it is
    // only logged, and the new values are taken over.
    if (newPort == currentPort) {
        if (!m_udp->send(d, true, marlet2::address::kSamePortPeriodMs) || !marlet2::address::accepted(d)) {
            if (m_opened.load())
                Open(false);
            vtr::prompts().critical(mainWindow(), QString(), tr("Can't set IP address!"));
            return;
        }
    } else if (!m_udp->send(d, true, marlet2::address::kNewPortPeriodMs)) {
        // The radio answers from its new port, where the channel does not listen.
        qWarning() << "ControlMarlet2::setIpAddress(): the change of port was not confirmed";
    }
    if (m_opened.load())
        Open(false);
    ui.leSdrAddr->setText(address.toString());
    ui.sbPort->setValue(ui.sbWrPort->value());
}
