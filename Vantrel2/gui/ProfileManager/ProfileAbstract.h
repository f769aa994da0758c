#pragma once

#include <QString>
#include <QStringList>

// Profile storage, implemented by the owner of the profile manager (the main window). The
// profile manager never touches the profile files itself. The order of the operations is part of
// the interface.
class ProfileAbstract
{
public:
    virtual ~ProfileAbstract() = default;
    // Names of the stored profiles.
    virtual QStringList profileList() { return {}; }
    // Stores the current settings as a new profile.
    virtual void addProfileFile(const QString&) {}
    // Deletes the stored profile.
    virtual void removeProfileFile(const QString&) {}
    // Reads the profile and applies it.
    virtual void loadProfileFile(const QString&) {}
    // Stores the current settings over an existing profile.
    virtual void updateProfileFile(const QString&) {}
};
