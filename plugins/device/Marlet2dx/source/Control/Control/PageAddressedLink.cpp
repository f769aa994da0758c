/*
 * Opens a closed link for the lifetime of the object; a link already open is left untouched at
 * both ends.
 */
#include "PageAddressedLink.h"

#include "ControlMarlet2.h"

PageAddressedLink::PageAddressedLink(ControlMarlet2& core) : m_core(core), m_opened(!core.isOpened())
{
    if (m_opened)
        m_core.Open(true);
}

PageAddressedLink::~PageAddressedLink()
{
    if (m_opened && m_core.isOpened())
        m_core.Open(false);
}
