/*
 * Builds the microphone menu and passes a choice on to the manager and to MicSync. A triggered
 * entry, a call from outside and a change in MicSync all end in setCurrentMic, where the test
 * against m_current stops the echo from the other routes.
 */
#include "MicrophoneControl.h"

#include "CheckedConnect.h"
#include "GlobalConstants.h"
#include "KvAudioServer.h"
#include "Manager.h"
#include "MicSync.h"

#include <QActionGroup>
#include <climits>
#include <QMenu>

MicrophoneControl::MicrophoneControl(Manager* manager)
    : QObject(nullptr), m_manager(manager)
{
    createMenu();
}

MicrophoneControl::~MicrophoneControl()
{
    // The action group and the AGC action are the menu's children and go with it.
    delete m_menu;
}

void MicrophoneControl::createMenu()
{
    m_menu = new QMenu;
    m_group = new QActionGroup(m_menu);
    m_group->setExclusive(true);
    for (const QString& name : micNames) {
        QAction* action = m_menu->addAction(name);
        action->setCheckable(true);
        m_group->addAction(action);
    }
    m_agc = new QAction(tr("Enable MIC AGC"), m_menu);
    m_agc->setCheckable(true);
    m_agc->setChecked(true);
    m_menu->addSeparator();
    m_menu->addAction(m_agc);
    m_menu->actions().first()->setChecked(true);
    // The last microphone stays hidden until the audio server reports itself enabled; the group
    // holds microphones only, so last() is never the AGC entry.
    m_group->actions().last()->setVisible(false);

    connect(m_group, &QActionGroup::triggered, this,
            [this](QAction* action) { setCurrentMic(m_group->actions().indexOf(action)); });
    connect(this, &MicrophoneControl::currentChanged, MicSync::instance(),
            [](int id) { MicSync::instance()->setCurrentIndex(uint(id)); });
    // Indexes beyond INT_MAX become -1, which setCurrentMic ignores.
    connect(MicSync::instance(), &MicSync::currentIndexChanged, this,
            [this](uint index) { setCurrentMic(index > uint(INT_MAX) ? -1 : int(index)); });
    connect(kv::vtr2::KvAudioServer::instance(), &kv::vtr2::KvAudioServer::enableChanged, this,
            [this](bool enabled) {
                QAction* panelMic = m_group->actions().last();
                if (!enabled && panelMic->isChecked())
                    MicSync::instance()->setCurrentIndex(0);
                panelMic->setVisible(enabled);
            });
    CHECKED_CONNECT(m_agc, SIGNAL(toggled(bool)), this, SIGNAL(agcChanged(bool)));
}

void MicrophoneControl::setCurrentMic(int id)
{
    const QList<QAction*> mics = m_group->actions();
    if (id < 0 || id >= mics.size() || id == m_current)
        return;
    // Must be stored before trigger(): that re-enters setCurrentMic through the group's signal,
    // and the equal id ends the nested call.
    m_current = id;
    mics[id]->trigger();
    m_manager->setMicId(0, uint(id));
    emit currentChanged(id);
}

void MicrophoneControl::setAgc(bool enable)
{
    m_agc->setChecked(enable);
}
