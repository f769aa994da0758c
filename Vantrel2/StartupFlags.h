#pragma once

#include <QObject>
#include <QStringList>

class AdminPassphrase;

// The process-wide start-up flags: the words of the command line, the administrator mode proven at
// the start-up gate, and the stored command line (which may hold the pass phrase: never log it).
class Vantrel2 : public QObject
{
    Q_OBJECT
public:
    static Vantrel2& instance();

    // Stores the arguments and sets the flags they name. Flags are only ever set, never cleared.
    void parseArguments(const QStringList& arguments);

    // Proves the administrator mode against 'passphrase' once; the result is kept. Returns
    // isAdminMode().
    bool checkAdminMode(const AdminPassphrase& passphrase);
    // A pass phrase typed at the gate: kept among the arguments when it is the right one.
    bool acceptTypedPassphrase(const QString& typed, const AdminPassphrase& passphrase);

    // True when "admin" was given and the pass phrase was proven at the gate.
    bool isAdminMode() const { return m_admin && m_adminProven; }

    bool admin() const { return m_admin; }
    bool debug() const { return m_debug; }
    bool forcedstart() const { return m_forcedstart; }

    // Shows the question about other running instances; true when the program is to end.
    static bool askOtherInstances();

private:
    Vantrel2() = default;

    bool m_admin = false;
    bool m_debug = false;
    bool m_forcedstart = false;
    bool m_adminProven = false;
    QStringList m_arguments;
};
