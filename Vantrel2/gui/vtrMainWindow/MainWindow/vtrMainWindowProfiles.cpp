// Named profiles: the list of stored profile files, their creation, update, loading and removal,
// and the window's own share of a profile besides the parts of the components it owns.
#include "vtrMainWindow.h"

#include "AntSwitcher.h"
#include "CatAbstract.h"
#include "CatLoader.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "Futures.h"
#include "IniVariants.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "ProfileManager.h"
#include "ProfileName.h"
#include "PromptService.h"
#include "SkimmerControl.h"
#include "SkimmerControlItem.h"
#include "SyncControl.h"
#include "SyncOptions.h"
#include "VacManager.h"
#include "VelkorAbstract.h"
#include "VelkorLoader.h"
#include "VtrSlider.h"
#include "vtrOptions.h"
#include "vtrReceiverWindow.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSplitter>

namespace {

// Keeps named profiles as INI files in one folder, a file for each name. Listing, writing, reading
// and removal all get their path from profileFileOf(), which gives an empty string for an unusable
// name. Adding and updating both end in writeProfile(), while loading runs readProfile() and then
// applies the 4K mode. The window handles its own layout and controls, and shareProfileParts()
// then takes the other components through one order for both directions.
const QString ProfileSuffix = QStringLiteral(".prfl");

// The file a listed profile name stands for: exactly "<name>.prfl" in the profiles folder. A
// name that could point elsewhere (a separator, "." or "..") has none.
QString profileFileOf(const QString& name)
{
    // A separator would lead out of the folder, so "a/b" gives an empty path, while "Home" gives
    // "Home.prfl" inside it. Callers must test for the empty result.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    return profilesDirectory() + QLatin1Char('/') + name + ProfileSuffix;
}

// A stored number within [low, high], else 'current'.
int boundedValue(const QVariant& value, int low, int high, int current)
{
    // A missing or non-numeric value leaves ok false and yields 'current'. An out-of-range number
    // does the same and is not clamped: 150 in a range of 0 to 100 keeps the present setting.
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number >= low && number <= high ? number : current;
}

} // namespace

// The components that keep a share of a profile, in the file's order: each writes or reads its
// own part. Each is looked up when its turn comes.
void vtrMainWindow::shareProfileParts(QSettings& s, ProfileStep step)
{
    // The device control, both loaders, the futures, the skimmer control and the antenna switcher
    // are used without a test, so they must exist before a profile is written or read.
    const bool write = step == ProfileStep::Write;
    // With no device selected its part is passed over, and the other components still get their
    // turn.
    if (DeviceAbstract* device = m_deviceControl->selected())
        write ? device->writeProfile(&s) : device->readProfile(&s);
    for (CatAbstract* cat : m_catLoader->plugins())
        write ? cat->saveProfile(&s) : cat->loadProfile(&s);
    for (VelkorAbstract* panel : m_velkorLoader->plugins())
        write ? panel->saveProfile(&s) : panel->loadProfile(&s);
    write ? m_futures->writeProfile(&s) : m_futures->readProfile(&s);
    if (SyncOptions* sync = SyncControl::instance()->options()) {
        // Each beginGroup() needs its endGroup(), or the keys of the components that follow would
        // land in the wrong section.
        s.beginGroup(QStringLiteral("Manager"));
        write ? sync->writeProfile(&s) : sync->readProfile(&s);
        s.endGroup();
    }
    s.beginGroup(QStringLiteral("CwSkimmer"));
    for (SkimmerControlItem* item : qAsConst(m_skimmerControl->items))
        write ? item->writeProfile(&s) : item->readProfile(&s);
    s.endGroup();
    for (vtrReceiverWindow* receiver : qAsConst(m_receivers))
        write ? receiver->saveProfile(&s) : receiver->loadProfile(&s);
    write ? m_antSwitcher->writeProfile(&s) : m_antSwitcher->readProfile(&s);
    write ? VacManager::instance()->writeSettings(&s) : VacManager::instance()->readSettings(&s);
}

QStringList vtrMainWindow::profileList()
{
    // Hidden files are included, so a profile whose name starts with a dot is listed too. The
    // names come in the order the file system gives them.
    const QFileInfoList entries =
        QDir(profilesDirectory())
            .entryInfoList({QLatin1Char('*') + ProfileSuffix}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        const QString file = entry.fileName();
        // Cuts one suffix from the end, so "a.prfl.prfl" is listed as "a.prfl", which leads back
        // to the same file.
        const QString name = file.left(file.size() - ProfileSuffix.size());
        // Lists a name only if it can be turned into a path again; a file called just ".prfl" has
        // an empty name and is left out.
        if (!profileFileOf(name).isEmpty())
            names << name;
    }
    return names;
}

void vtrMainWindow::addProfileFile(const QString& name) { writeProfile(name); }

void vtrMainWindow::removeProfileFile(const QString& name)
{
    const QString path = profileFileOf(name);
    // An unusable name or one without a regular file is passed over silently.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

void vtrMainWindow::loadProfileFile(const QString& name)
{
    readProfile(name);
    // Runs after the profile's values are in, so the sizes and the width rule are worked out for
    // the restored window.
    on4K(m_options->panoramaOptions->ui->chbDisplay4K->isChecked());
}

void vtrMainWindow::updateProfileFile(const QString& name) { writeProfile(name); }

void vtrMainWindow::writeProfile(const QString& name)
{
    const QString path = profileFileOf(name);
    // An existing file may be overwritten whatever its name; the name rule below applies to new
    // files.
    bool available = !path.isEmpty() && QFileInfo(path).isFile();
    if (!path.isEmpty() && !QFileInfo::exists(path) && isProfileNameAllowed(name)) {
        // Opening for writing creates the file, which shows that the file system accepts the name
        // before anything is stored.
        QFile file(path);
        available = file.open(QIODevice::WriteOnly);
    }
    if (!available) {
        // The name could not be stored, so its menu actions are taken away before the user is
        // told.
        m_profileManager->removeProfileActions(name);
        vtr::prompts().critical(this, QStringLiteral("Vantrel2"),
                                tr("Failed to create a profile! \nThis name is unavailable, please change the "
                                   "profile name and try again."));
        return;
    }

    GuardedIni s(path, GuardedIni::ReadWrite);
    s.beginGroup(QStringLiteral("Profile name"));
    s.setValue(QStringLiteral("Name"), name);
    s.setValue(QStringLiteral("Date"), QDate::currentDate().toString(Qt::ISODate));
    s.endGroup();

    s.beginGroup(QStringLiteral("MainWindow"));
    s.setValue(QStringLiteral("Geometry"), saveGeometry());
    s.setValue(QStringLiteral("State"), WindowItems->saveState(0));
    s.setValue(QStringLiteral("Splitter"), SplitterItems->saveState());
    s.setValue(QStringLiteral("FullScreen"), ButtonShowNormal->isChecked());
    s.endGroup();

    s.beginGroup(QStringLiteral("MainControl"));
    s.setValue(QStringLiteral("PA_enable"), ButtonPA->isChecked());
    s.setValue(QStringLiteral("MEM"), ButtonMemory->isChecked());
    s.setValue(QStringLiteral("Volume"), SliderVolume->value());
    s.setValue(QStringLiteral("Mute"), ButtonMute->isChecked());
    s.setValue(QStringLiteral("Monitor"), SliderMonitor->value());
    s.setValue(QStringLiteral("MonitorEnable"), ButtonMonitor->isChecked());
    s.setValue(QStringLiteral("MonVAC"), m_monInVacBox->isChecked());
    s.setValue(QStringLiteral("MonVACVoice"), m_monForRecorderBox->isChecked());
    // Stored inverted: a checked box writes false, and readProfile() inverts it again.
    s.setValue(QStringLiteral("SyncDrive"), !m_saveDriveBox->isChecked());
    // isVisibleTo() ignores whether the window itself is hidden, so the key is left out only when
    // the button has been hidden within the window.
    if (ButtonBandScope->isVisibleTo(this))
        s.setValue(QStringLiteral("BandScope"), ButtonBandScope->isChecked());
    // The number of steps is stored beside the chosen index, so that readProfile() can tell
    // whether the index fits the present device. The index is -1 when no step is checked.
    s.setValue(QStringLiteral("Preamps"), MenuPreamp->actions().size());
    s.setValue(QStringLiteral("PreampID"), m_preampActions.indexOf(GroupPreamp->checkedAction()));
    if (ButtonRx2Menu->isVisibleTo(this))
        s.setValue(QStringLiteral("Rx2VisibleMode"), GroupRx2->actions().indexOf(GroupRx2->checkedAction()));
    if (ButtonRx2Enabled->isVisibleTo(this))
        s.setValue(QStringLiteral("Rx2Enable"), ButtonRx2Enabled->isChecked());
    s.endGroup();

    shareProfileParts(s, ProfileStep::Write);
    s.sync();
}

// A key that is missing from the file leaves the control as it is, because the present value
// serves as the default throughout.
void vtrMainWindow::readProfile(const QString& name)
{
    const QString path = profileFileOf(name);
    if (path.isEmpty())
        return;
    GuardedIni s(path);

    s.beginGroup(QStringLiteral("MainWindow"));
    // Read here with its group but applied at the very end, once the docks, full screen and
    // components have settled.
    const QByteArray geometry = s.value(QStringLiteral("Geometry")).toByteArray();
    WindowItems->restoreState(s.value(QStringLiteral("State")).toByteArray(), 0);
    SplitterItems->restoreState(s.value(QStringLiteral("Splitter")).toByteArray());
    ButtonShowNormal->setChecked(s.value(QStringLiteral("FullScreen"), ButtonShowNormal->isChecked()).toBool());
    s.endGroup();

    s.beginGroup(QStringLiteral("MainControl"));
    const auto readCheck = [&s](QAbstractButton* button, const char* key) {
        button->setChecked(s.value(QLatin1String(key), button->isChecked()).toBool());
    };
    const auto readSlider = [&s](QSlider* slider, const char* key) {
        slider->setValue(boundedValue(s.value(QLatin1String(key)), slider->minimum(), slider->maximum(),
                                      slider->value()));
    };
    readCheck(ButtonPA, "PA_enable");
    readCheck(ButtonMemory, "MEM");
    readSlider(SliderVolume, "Volume");
    readCheck(ButtonMute, "Mute");
    readSlider(SliderMonitor, "Monitor");
    readCheck(ButtonMonitor, "MonitorEnable");
    readCheck(m_monInVacBox, "MonVAC");
    readCheck(m_monForRecorderBox, "MonVACVoice");
    // The default is inverted as well, so a missing key changes nothing: an unchecked box gives
    // the default true, which is inverted back to unchecked.
    m_saveDriveBox->setChecked(!s.value(QStringLiteral("SyncDrive"), !m_saveDriveBox->isChecked()).toBool());
    if (ButtonBandScope->isVisibleTo(this))
        readCheck(ButtonBandScope, "BandScope");
    docksFollowTheirButtons();

    // Steps of another device count leave the preamplifier alone.
    const int preamps = MenuPreamp->actions().size();
    // Lower and upper bound are both the present count, so only an exact match passes. With 4
    // stored and 3 present the result is -1, and the block is skipped.
    if (boundedValue(s.value(QStringLiteral("Preamps")), preamps, preamps, -1) == preamps) {
        const int checked = m_preampActions.indexOf(GroupPreamp->checkedAction());
        const int id = boundedValue(s.value(QStringLiteral("PreampID")), 0, preamps - 1, checked);
        const QList<QAction*> steps = GroupPreamp->actions();
        if (id >= 0 && id < steps.size()) {
            steps.at(id)->setChecked(true);
            // setChecked() does not emit the action's triggered signal, so the change is passed on
            // by a direct call.
            changedPreamp(GroupPreamp->checkedAction());
        }
    }

    const QList<QAction*> views = GroupRx2->actions();
    const int view = boundedValue(s.value(QStringLiteral("Rx2VisibleMode")), 0, views.size() - 1,
                                  views.indexOf(GroupRx2->checkedAction()));
    // The index stays -1 when nothing valid is stored and no view is checked; the view mode is
    // then left alone.
    if (view >= 0 && view < views.size()) {
        views.at(view)->setChecked(true);
        changedViewModeRx2(GroupRx2->checkedAction());
    }
    readCheck(ButtonRx2Enabled, "Rx2Enable");
    s.endGroup();

    shareProfileParts(s, ProfileStep::Read);

    restoreGeometry(geometry);
    // Stored geometry may belong to another screen arrangement, so the position is checked after
    // it has been restored.
    keepOnScreen();
}
