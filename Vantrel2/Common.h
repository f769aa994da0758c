#pragma once

// The application's identity and the folders every later start-up step relies on.
class Common
{
public:
    // Sets name, version and organisation, registers the shared meta-types and creates the
    // configuration folder and the user folder of the line-out recordings. Call once, right after
    // the application object exists.
    static void initialize();
};
