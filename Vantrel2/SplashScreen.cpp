#include "SplashScreen.h"

#include "AppearanceResources.h"
#include "Clock.h"

#include <QColor>
#include <QCoreApplication>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimerEvent>

namespace {

constexpr int fadeInMs = 600;
// The fade ends after this much real time even when the clock it follows stands still.
constexpr int fadeInLimitMs = 2 * fadeInMs;
constexpr int loadingIntervalMs = 500;
// Real time between two fade steps: what a screen shows, however many events arrive.
constexpr int fadeStepMs = 16;
constexpr int shownMessages = 7;
const QColor textColor(18, 148, 255, 255);

// Selects the "Loading" line; shared by every splash screen of the process.
int g_loadingStep = 0;

} // namespace

SplashScreen::SplashScreen()
{
    initAppearanceResources();
    m_splash = new QSplashScreen(QPixmap(QStringLiteral(":/resource/SplashVTR.png")));
}

SplashScreen::~SplashScreen()
{
    endFade();
    if (m_timerId)
        killTimer(m_timerId);
    m_splash->deleteLater();
}

void SplashScreen::start()
{
    m_fadeStarted = vtr::currentClock().monotonicMs();
    m_fadeLimit.start();
    m_sinceStep.start();
    m_shownLevel = 0;
    m_fading = true;
    m_splash->setWindowOpacity(0.0);
    m_splash->show();
    loading();
    m_timerId = startTimer(loadingIntervalMs, Qt::CoarseTimer);
    // The timer moves the fade on while the event loop runs; the filter while the GUI thread is
    // busy building and only sends events.
    m_fadeTimerId = startTimer(fadeStepMs, Qt::PreciseTimer);
    QCoreApplication::instance()->installEventFilter(this);
}

void SplashScreen::finish()
{
    endFade();
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_splash->hide();
}

void SplashScreen::stepFade()
{
    if (!m_fading || m_inStep || !m_sinceStep.hasExpired(fadeStepMs - 1))
        return;
    m_inStep = true;
    m_sinceStep.restart();
    float opacity = qMin(1.0f, float(vtr::currentClock().monotonicMs() - m_fadeStarted) / float(fadeInMs));
    if (m_fadeLimit.hasExpired(fadeInLimitMs))
        opacity = 1.0f;
    // Window systems keep 8 bits of opacity: pass on only the steps that show.
    const int level = qRound(opacity * 255.0f);
    if (level != m_shownLevel) {
        m_shownLevel = level;
        m_splash->setWindowOpacity(opacity);
    }
    if (opacity >= 1.0f)
        endFade();
    m_inStep = false;
}

void SplashScreen::endFade()
{
    if (!m_fading)
        return;
    m_fading = false;
    if (m_fadeTimerId) {
        killTimer(m_fadeTimerId);
        m_fadeTimerId = 0;
    }
    QCoreApplication::instance()->removeEventFilter(this);
}

bool SplashScreen::eventFilter(QObject* watched, QEvent* event)
{
    stepFade();
    return QObject::eventFilter(watched, event);
}

void SplashScreen::loading()
{
    static const char* const steps[] = {"Loading", "Loading.", "Loading..", "Loading..."};
    m_status = QLatin1String(steps[g_loadingStep]);
    g_loadingStep = (g_loadingStep + 1) % 4;

    QString text = QStringLiteral("\n\n\n") + m_status + QLatin1Char('\n');
    for (const QString& message : qAsConst(m_messages))
        text += message + QLatin1Char('\n');
    show(text);
}

void SplashScreen::addMessage(const QString& message)
{
    m_messages.append(message);
    QString text = QStringLiteral("\n\n\n\n\n") + m_status + QLatin1Char('\n');
    for (int i = qMax(0, m_messages.size() - shownMessages); i < m_messages.size(); ++i)
        text += m_messages[i] + QLatin1Char('\n');
    show(text);
}

void SplashScreen::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        loading();
    else if (event->timerId() == m_fadeTimerId)
        stepFade();
    else
        QObject::timerEvent(event);
}

void SplashScreen::show(const QString& text)
{
    m_splash->showMessage(text, Qt::AlignLeft | Qt::AlignTop, textColor);
    m_splash->repaint();
}
