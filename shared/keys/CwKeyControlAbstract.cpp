/*
 * Gives the CW key control base its constructor, destructor and do-nothing listener hook.
 */
#include "CwKeyControlAbstract.h"

CwKeyControlAbstract::CwKeyControlAbstract(QObject* parent)
    : QThread(parent)
{
}

CwKeyControlAbstract::~CwKeyControlAbstract() = default;

void CwKeyControlAbstract::addListener(std::shared_ptr<CwKeyListener> /*listener*/)
{
}
