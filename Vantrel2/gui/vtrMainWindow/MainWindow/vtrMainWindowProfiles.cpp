// Named profiles: the list of stored profile files, their creation, update, loading and removal,
// and the window's own share of a profile besides the parts of the components it owns.
#include "vtrMainWindow.h"

#include "AntSwitcher.h"
#include "CatAbstract.h"
#include "CatLoader.h"
#include "DeviceAbstract.h"
#include "DeviceControl.h"
#include "Futures.h"
#include "GuardedIni.h"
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

const QString ProfileSuffix = QStringLiteral(".prfl");

// The file a listed profile name stands for: exactly "<name>.prfl" in the profiles folder. A
// name that could point elsewhere (a separator, "." or "..") has none.
QString profileFileOf(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    return profilesDirectory() + QLatin1Char('/') + name + ProfileSuffix;
}

// A stored number within [low, high], else 'current'.
int boundedValue(const QVariant& value, int low, int high, int current)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number >= low && number <= high ? number : current;
}

} // namespace

// The components that keep a share of a profile, in the file's order: each writes or reads its
// own part. Each is looked up when its turn comes.
void vtrMainWindow::shareProfileParts(QSettings& s, ProfileStep step)
{
    const bool write = step == ProfileStep::Write;
    if (DeviceAbstract* device = m_deviceControl->selected())
        write ? device->writeProfile(&s) : device->readProfile(&s);
    for (CatAbstract* cat : m_catLoader->plugins())
        write ? cat->saveProfile(&s) : cat->loadProfile(&s);
    for (VelkorAbstract* panel : m_velkorLoader->plugins())
        write ? panel->saveProfile(&s) : panel->loadProfile(&s);
    write ? m_futures->writeProfile(&s) : m_futures->readProfile(&s);
    if (SyncOptions* sync = SyncControl::instance()->options()) {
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

// The window's own keys of a profile. A missing key leaves its control as it is.
SettingsKeys vtrMainWindow::profileKeys(ProfileRead& held)
{
    const auto check = [](const char* key, QAbstractButton* button) {
        return SettingsKey{QLatin1String(key), [button] { return QVariant(button->isChecked()); },
                           [button](QSettings* s, const QString& k) {
                               button->setChecked(s->value(k, button->isChecked()).toBool());
                           }};
    };
    // A slider's value; out of its range or not a number: kept.
    const auto level = [](const char* key, QSlider* slider) {
        return SettingsKey{QLatin1String(key), [slider] { return QVariant(slider->value()); },
                           [slider](QSettings* s, const QString& k) {
                               slider->setValue(
                                   boundedValue(s->value(k), slider->minimum(), slider->maximum(), slider->value()));
                           }};
    };
    // Written only while the control shows.
    const auto whileShown = [this](SettingsKey key, QWidget* control) {
        if (!control->isVisibleTo(this))
            key.value = nullptr;
        return key;
    };
    SettingsKey bandScope = check("MainControl/BandScope", ButtonBandScope);
    bandScope.when = [this] { return ButtonBandScope->isVisibleTo(this); };
    return {
        {"MainWindow/Geometry", [this] { return QVariant(saveGeometry()); },
         [&held](QSettings* s, const QString& k) { held.geometry = s->value(k).toByteArray(); }},
        {"MainWindow/State", [this] { return QVariant(WindowItems->saveState(0)); },
         [this](QSettings* s, const QString& k) { WindowItems->restoreState(s->value(k).toByteArray(), 0); }},
        {"MainWindow/Splitter", [this] { return QVariant(SplitterItems->saveState()); },
         [this](QSettings* s, const QString& k) { SplitterItems->restoreState(s->value(k).toByteArray()); }},
        check("MainWindow/FullScreen", ButtonShowNormal),
        check("MainControl/PA_enable", ButtonPA),
        check("MainControl/MEM", ButtonMemory),
        level("MainControl/Volume", SliderVolume),
        check("MainControl/Mute", ButtonMute),
        level("MainControl/Monitor", SliderMonitor),
        check("MainControl/MonitorEnable", ButtonMonitor),
        check("MainControl/MonVAC", m_monInVacBox),
        check("MainControl/MonVACVoice", m_monForRecorderBox),
        {"MainControl/SyncDrive", [this] { return QVariant(!m_saveDriveBox->isChecked()); },
         [this](QSettings* s, const QString& k) {
             m_saveDriveBox->setChecked(!s->value(k, !m_saveDriveBox->isChecked()).toBool());
         }},
        bandScope,
        // The docks show as the buttons read above say. Steps of another device count leave the
        // preamplifier alone.
        {"MainControl/Preamps", [this] { return QVariant(MenuPreamp->actions().size()); },
         [this, &held](QSettings* s, const QString& k) {
             docksFollowTheirButtons();
             const int preamps = MenuPreamp->actions().size();
             held.preampsMatch = boundedValue(s->value(k), preamps, preamps, -1) == preamps;
         }},
        {"MainControl/PreampID", [this] { return QVariant(m_preampActions.indexOf(GroupPreamp->checkedAction())); },
         [this, &held](QSettings* s, const QString& k) {
             if (!held.preampsMatch)
                 return;
             const int checked = m_preampActions.indexOf(GroupPreamp->checkedAction());
             const int id = boundedValue(s->value(k), 0, MenuPreamp->actions().size() - 1, checked);
             const QList<QAction*> steps = GroupPreamp->actions();
             if (id >= 0 && id < steps.size()) {
                 steps.at(id)->setChecked(true);
                 changedPreamp(GroupPreamp->checkedAction());
             }
         }},
        whileShown({"MainControl/Rx2VisibleMode",
                    [this] { return QVariant(GroupRx2->actions().indexOf(GroupRx2->checkedAction())); },
                    [this](QSettings* s, const QString& k) {
                        const QList<QAction*> views = GroupRx2->actions();
                        const int view = boundedValue(s->value(k), 0, views.size() - 1,
                                                      views.indexOf(GroupRx2->checkedAction()));
                        if (view >= 0 && view < views.size()) {
                            views.at(view)->setChecked(true);
                            changedViewModeRx2(GroupRx2->checkedAction());
                        }
                    }},
                   ButtonRx2Menu),
        whileShown(check("MainControl/Rx2Enable", ButtonRx2Enabled), ButtonRx2Enabled),
    };
}

QStringList vtrMainWindow::profileList()
{
    const QFileInfoList entries =
        QDir(profilesDirectory())
            .entryInfoList({QLatin1Char('*') + ProfileSuffix}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    QStringList names;
    for (const QFileInfo& entry : entries) {
        const QString file = entry.fileName();
        const QString name = file.left(file.size() - ProfileSuffix.size());
        if (!profileFileOf(name).isEmpty())
            names << name;
    }
    return names;
}

void vtrMainWindow::addProfileFile(const QString& name) { writeProfile(name); }

void vtrMainWindow::removeProfileFile(const QString& name)
{
    const QString path = profileFileOf(name);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

void vtrMainWindow::loadProfileFile(const QString& name)
{
    readProfile(name);
    on4K(m_options->panoramaOptions->ui->chbDisplay4K->isChecked());
}

void vtrMainWindow::updateProfileFile(const QString& name) { writeProfile(name); }

void vtrMainWindow::writeProfile(const QString& name)
{
    const QString path = profileFileOf(name);
    bool available = !path.isEmpty() && QFileInfo(path).isFile();
    if (!path.isEmpty() && !QFileInfo::exists(path) && isProfileNameAllowed(name)) {
        QFile file(path);
        available = file.open(QIODevice::WriteOnly);
    }
    if (!available) {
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

    ProfileRead unused;
    writeKeys(&s, profileKeys(unused));

    shareProfileParts(s, ProfileStep::Write);
    s.sync();
}

void vtrMainWindow::readProfile(const QString& name)
{
    const QString path = profileFileOf(name);
    if (path.isEmpty())
        return;
    GuardedIni s(path);

    ProfileRead held;
    readKeys(&s, profileKeys(held));

    shareProfileParts(s, ProfileStep::Read);

    restoreGeometry(held.geometry);
    keepOnScreen();
}
