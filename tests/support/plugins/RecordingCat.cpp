/*
 * Puts a coloured label with the library's name into the program's layout, where a test can find
 * it by object name, and hands over the remaining calls on destruction.
 */
#include "RecordingCat.h"

#include <QLabel>
#include <QLayout>

namespace {
const int anchor = 0; // an address inside this library
} // namespace

RecordingCat::RecordingCat() : m_name(vtr::test::plugins::libraryName(&anchor)) {}

bool RecordingCat::attach(QLayout* layout, bool debug, bool administrator)
{
    m_calls.add("attach", QString(layout ? "set" : "null"), debug, administrator);
    // The call is logged before this refusal, so tests see it too.
    if (!layout)
        return false;
    auto* label = new QLabel(m_name);
    label->setObjectName(QStringLiteral("RecordingCatForm"));
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background: rgb(200, 40, 40);"));
    layout->addWidget(label);
    return true;
}

RecordingCat::~RecordingCat()
{
    emit finalCalls(m_calls.take());
}
