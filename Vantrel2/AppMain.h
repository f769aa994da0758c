#pragma once

#include <QString>

#include <functional>

namespace vtr {
class PromptService;
}

// What differs between the installed program and a launcher that runs its start-up in a test.
struct StartupOptions
{
    // The administrator pass-phrase hash; empty: the installation's file beside the program.
    QString adminHashFile;
    // Called once the main window is shown, before the event loop runs.
    std::function<void()> started;
};

// The body of the program's main(): start-up, event loop, shut-down. Every question goes to
// 'prompts'. Returns the process exit code.
int runVantrel2(int argc, char** argv, vtr::PromptService& prompts,
                const StartupOptions& options = StartupOptions());
