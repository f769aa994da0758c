#pragma once

// System load as the status bar shows it.
class SysInfo
{
public:
    virtual ~SysInfo();
    virtual void initialize() = 0;
    // The program's share of all processor time since the previous computation, in percent.
    virtual double cpuLoad() = 0;
    // Used physical memory in percent.
    virtual double memoryLoad() = 0;
};
