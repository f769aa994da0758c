#include "SplashScreen.h"

#include "AppearanceResources.h"
#include "Clock.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimerEvent>

namespace {

constexpr int fadeInMs = 600;
// The fade ends after this much real time even when the clock it follows stands still.
constexpr int fadeInLimitMs = 2 * fadeInMs;
constexpr int loadingIntervalMs = 500;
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
    if (m_timerId)
        killTimer(m_timerId);
    m_splash->deleteLater();
}

void SplashScreen::start()
{
    const vtr::Clock& clock = vtr::currentClock();
    const qint64 started = clock.monotonicMs();
    m_splash->setWindowOpacity(0.0);
    m_splash->show();
    QElapsedTimer limit;
    limit.start();
    float opacity = 0.0f;
    int shownLevel = 0;
    while (opacity < 1.0f) {
        opacity = qMin(1.0f, float(clock.monotonicMs() - started) / float(fadeInMs));
        if (limit.hasExpired(fadeInLimitMs))
            opacity = 1.0f;
        // Window systems keep 8 bits of opacity: pass on only the steps that show.
        const int level = qRound(opacity * 255.0f);
        if (level != shownLevel) {
            shownLevel = level;
            m_splash->setWindowOpacity(opacity);
        }
        m_splash->repaint();
    }
    loading();
    m_timerId = startTimer(loadingIntervalMs, Qt::CoarseTimer);
}

void SplashScreen::finish()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_splash->hide();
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
    else
        QObject::timerEvent(event);
}

void SplashScreen::show(const QString& text)
{
    m_splash->showMessage(text, Qt::AlignLeft | Qt::AlignTop, textColor);
    m_splash->repaint();
}
