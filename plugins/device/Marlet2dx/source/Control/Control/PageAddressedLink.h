#pragma once

class ControlMarlet2;

// The channel's own operations (boot-loader check, device, amplifier and tuner information) open
// and close it at the address it was last opened with, which need not be the page's: a closed link
// is opened at the page's address for them, and closed again afterwards. An open that fails leaves
// the link closed (the core's isOpened() tells) and nothing to close.
class PageAddressedLink
{
public:
    explicit PageAddressedLink(ControlMarlet2& core);
    ~PageAddressedLink();
    PageAddressedLink(const PageAddressedLink&) = delete;
    PageAddressedLink& operator=(const PageAddressedLink&) = delete;

private:
    ControlMarlet2& m_core;
    bool m_opened;
};
