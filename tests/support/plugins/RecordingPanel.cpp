/*
 * Keeps one log of the calls the program makes, in order of arrival, and shows a coloured label as
 * the page. The header's setters and attach share that log, which is emptied by taking it.
 */
#include "RecordingPanel.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace {
const int anchor = 0; // an address inside this library
} // namespace

RecordingPanel::RecordingPanel() : m_name(vtr::test::plugins::libraryName(&anchor)) {}

bool RecordingPanel::attach(void* services, QLayout* layout, bool debug, bool administrator)
{
    // The page is already in the loader's page stack when attach runs.
    const bool inStack = layout && layout->parentWidget() && layout->parentWidget()->parentWidget();
    // Logged before the null check, so a refused attach leaves an entry too.
    m_calls.add("attach", QString(services ? "set" : "null"), QString(layout ? "set" : "null"), debug,
                administrator, inStack);
    if (!layout)
        return false;
    auto* label = new QLabel(m_name);
    label->setObjectName(QStringLiteral("RecordingPanelForm"));
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background: rgb(40, 80, 200);"));
    layout->addWidget(label);
    return true;
}

void RecordingPanel::retranslate()
{
    m_calls.add("retranslate");
    if (auto* label = findChild<QLabel*>(QStringLiteral("RecordingPanelForm")))
        label->setText(tr("Device:"));
}

RecordingPanel::~RecordingPanel()
{
    // Members still exist in the destructor body, so the log can be read here.
    emit finalCalls(m_calls.take());
}
