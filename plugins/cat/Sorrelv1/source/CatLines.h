#pragma once

// The modem-status inputs of an open CAT port, read by the line poll without touching the port
// object (it belongs to the channel's worker thread): the poll hands over the port's descriptor.
struct CatModemLines
{
    bool cts = false;
    bool dsr = false;
};

class CatLineSource
{
public:
    virtual ~CatLineSource() = default;
    // The inputs of the port open on 'descriptor' for 'channel'; a failed read is "not asserted".
    virtual CatModemLines read(unsigned channel, int descriptor) = 0;
};

// The source every channel of this binary reads through: the terminal's own status bits unless a
// test installed another. Install it on the GUI thread while no line poll runs.
CatLineSource& catLineSource();
// Installs 'source' (not owned); nullptr restores the terminal's status bits.
void setCatLineSource(CatLineSource* source);
