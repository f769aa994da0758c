/*
 * Turns a pair of traffic rates into one icon and one text in a small widget. The constructor
 * builds the widget hidden; setTraffic() then picks the icon and the figure, and setIcon() and
 * rateText() put them on screen. The widget may be destroyed by its later owner while this object
 * lives on, so its pointers are tested before use. The first call of instance() needs an existing
 * QApplication, because it creates widgets.
 */
#include "TrafficManager.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {

const QString disabledIcon = QStringLiteral("://resource/mainWindow/exchange_disable.png");
const QString sendIcon = QStringLiteral("://resource/mainWindow/exchange_send.png");
const QString receiveSendIcon = QStringLiteral("://resource/mainWindow/exchange_receive_send.png");
const QString receiveIcon = QStringLiteral("://resource/mainWindow/exchange_receive.png");
constexpr int Threshold = 20;

} // namespace

// Kept outside the unnamed namespace, because Q_INIT_RESOURCE declares a global function and
// cannot be used inside one.
static void initStatusWidgetResources()
{
    Q_INIT_RESOURCE(statuswidgets);
}

TrafficManager* TrafficManager::instance()
{
    static TrafficManager manager;
    return &manager;
}

TrafficManager::TrafficManager()
{
    initStatusWidgetResources();
    m_widget = new QWidget;
    m_widget->hide();
    auto* layout = new QHBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(6);
    m_icon = new QLabel(m_widget);
    m_icon->setScaledContents(true);
    layout->addWidget(m_icon);
    m_text = new QLabel(QStringLiteral("0 kBps"), m_widget);
    layout->addWidget(m_text);
    setIcon(disabledIcon);
    set4k(false);
    // The widget cannot outlive the application object, and this object does.
    qAddPostRoutine(&TrafficManager::releaseUnplacedWidget);
}

TrafficManager::~TrafficManager() = default;

void TrafficManager::releaseUnplacedWidget()
{
    TrafficManager* self = instance();
    // A widget with a parent is deleted by that parent, and one already deleted reads as null
    // here.
    if (self->m_widget && !self->m_widget->parent())
        delete self->m_widget.data();
}

void TrafficManager::set4k(bool state)
{
    if (!m_icon || !m_text)
        return;
    const int side = state ? 28 : 16;
    m_icon->setFixedSize(side, side);
    m_text->setFixedHeight(side);
    // The width is reserved for six digits, so the neighbouring widgets do not shift as the rate
    // changes.
    m_text->setFixedWidth(m_text->fontMetrics().horizontalAdvance(QStringLiteral("000000 kBps")));
}

void TrafficManager::setVisible(bool visible)
{
    if (m_widget)
        m_widget->setVisible(visible);
}

QString TrafficManager::rateText(int value)
{
    if (value <= 999)
        return QString::number(value) + QStringLiteral(" kBps");
    // 999 stays "999 kBps", while 1000 becomes "1.0 MBps".
    return QString::number(value * 0.001, 'f', 1) + QStringLiteral(" MBps");
}

void TrafficManager::setIcon(const QString& path)
{
    // Spares loading the same picture again on each traffic report.
    if (path == m_iconPath)
        return;
    m_iconPath = path;
    if (m_icon)
        m_icon->setPixmap(QPixmap(path));
}

void TrafficManager::setTraffic(int received, int sent)
{
    const QString* icon = &disabledIcon;
    // The sum stands when both rates are below the threshold or both reach it: 12 and 5 give "17
    // kBps" with the disabled icon, 600 and 700 give "1.3 MBps" with the two-way icon.
    int shown = received + sent;
    if (received < Threshold) {
        if (sent >= Threshold) {
            icon = &sendIcon;
            shown = sent;
        }
    } else if (sent >= Threshold) {
        icon = &receiveSendIcon;
    } else {
        // Any sending at all brings the two-way icon, but the figure is the received rate alone:
        // 50 and 5 show "50 kBps".
        icon = sent != 0 ? &receiveSendIcon : &receiveIcon;
        shown = received;
    }
    setIcon(*icon);
    if (m_text)
        m_text->setText(rateText(shown));
}
