#pragma once

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

namespace vtr::test {

// Everything the default logger writes while it lives, in place of its usual output.
struct LogCapture
{
    std::ostringstream out;
    std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    LogCapture()
    {
        spdlog::set_default_logger(std::make_shared<spdlog::logger>(
            "capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(out)));
    }
    ~LogCapture() { spdlog::set_default_logger(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int lines() const
    {
        const std::string text = out.str();
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    // The lines that hold 'part'.
    int count(const std::string& part) const
    {
        std::istringstream in(out.str());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

} // namespace vtr::test
