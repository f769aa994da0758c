/*
 * Shows a warning icon that blinks for a short run and reports each change of state through a
 * signal. setEnable ignores a repeated value, so one switch-on starts one run of the timer, and
 * onTimer then alternates the two pictures until the run is over. The step counter is cleared at
 * switch-off, which is what lets the next run start from zero.
 */
#include "CwWarning.h"

#include <QTimer>
#include <QToolTip>

#include <mutex>

// Resources of a static library are registered by hand, from the global namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(cwwarning);
}

namespace {

constexpr int kBlinkPeriodMs = 150;
constexpr int kBlinkSteps = 12;

void initCwWarningResources()
{
    // Registration runs once per process, however many instances are built, and has to come before
    // the pixmaps are loaded from the resource.
    static std::once_flag once;
    std::call_once(once, registerResources);
}

} // namespace

CwWarning::CwWarning(QObject* parent) : QObject(parent), m_label(new QLabel), timer(new QTimer(this))
{
    initCwWarningResources();
    warning = QPixmap(QStringLiteral("://resource/warning.png"));
    warning2 = QPixmap(QStringLiteral("://resource/warning_2.png"));
    m_label->setObjectName(QStringLiteral("LabelCwWarning"));
    m_label->setPixmap(warning);
    m_label->hide();
    connect(timer, &QTimer::timeout, this, &CwWarning::onTimer);
    retranslate();
}

CwWarning::~CwWarning()
{
    // The host owns the label once it has placed it.
    if (m_label && !m_label->parent())
        delete m_label;
}

void CwWarning::retranslate()
{
    m_label->setToolTip(tr("WARNING! PTT switching delays are disabled in CW mode, and with CW manipulation in SSB!") +
                        QLatin1Char('\n') + tr("Be careful using an external PA!"));
}

void CwWarning::setArmed(bool value)
{
    // Arming does not announce a state already in force; only later changes are reported.
    armed = value;
}

void CwWarning::setVisibleToolTip(bool visible)
{
    toolTipAllowed = visible;
}

void CwWarning::setEnable(bool enable)
{
    if (enable == state)
        return;
    state = enable;

    if (!state) {
        timer->stop();
        blinkCount = 0;
        m_label->hide();
        if (armed)
            emit showDialog(tr("PTT switching delay: enabled"));
        return;
    }

    timer->start(kBlinkPeriodMs);
    m_label->setPixmap(warning);
    m_label->show();
    const QString text = tr("PTT switching delay: disabled");
    if (!armed)
        return;
    emit showDialog(text);
    if (toolTipAllowed) {
        // Centred on the icon and above it: a 32 by 32 label gives (16, -60), the fraction of
        // -60.8 being dropped.
        const QPoint at(m_label->width() / 2, int(m_label->height() * -1.9));
        QToolTip::showText(m_label->mapToGlobal(at), text, m_label);
    }
}

void CwWarning::onTimer()
{
    // Twelve steps of 150 ms last 1.8 s, and the thirteenth tick only stops the timer. The even
    // step count makes the run end on the first picture.
    if (blinkCount == kBlinkSteps) {
        timer->stop();
        return;
    }
    ++blinkCount;
    m_label->setPixmap(blinkCount % 2 ? warning2 : warning);
}
