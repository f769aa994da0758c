#pragma once

#include <QObject>

class Manager;

// Owns the program's manager and offers it to a manager plug-in from "<app dir>/manager".
class ManagerLoader : public QObject
{
    Q_OBJECT

public:
    ManagerLoader();
    ~ManagerLoader() override;

    Manager* manager() const { return m_manager; }
    // Stores the manager (owned, also a Qt child of the loader).
    void setManager(Manager* manager);
    QObject* managerPlugin() const { return m_plugin; }

    // Hands the manager to the first plug-in of "<app dir>/manager" that answers the manager
    // interface.
    void load();
    // The same for another folder (tests).
    void loadFrom(const QString& path);

private:
    QObject* m_plugin = nullptr;
    Manager* m_manager = nullptr;
};
