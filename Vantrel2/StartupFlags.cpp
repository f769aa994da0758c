/*
 * Turns the command line into start-up flags and holds the proof of administrator mode.
 * parseArguments has to come first, because checkAdminMode searches the words it stored. A pass
 * phrase typed later goes through acceptTypedPassphrase into the same list and the same proof.
 */
#include "StartupFlags.h"

#include "AdminPassphrase.h"
#include "PromptService.h"

Vantrel2& Vantrel2::instance()
{
    static Vantrel2 flags;
    return flags;
}

void Vantrel2::parseArguments(const QStringList& arguments)
{
    m_arguments = arguments;
    for (const QString& argument : arguments) {
        // Exact and case-sensitive, unlike "forcedstart" below: "ForcedStart" sets its flag,
        // "Admin" sets none.
        if (argument == QLatin1String("admin"))
            m_admin = true;
        else if (argument == QLatin1String("debug"))
            m_debug = true;
        else if (argument == QLatin1String("--logfile"))
            continue; // read by the logging set-up
        else if (argument.toLower() == QLatin1String("forcedstart"))
            m_forcedstart = true;
    }
}

bool Vantrel2::checkAdminMode(const AdminPassphrase& passphrase)
{
    // Without the word "admin" no argument is tried, and once proven the search is not repeated.
    if (!m_admin || m_adminProven)
        return isAdminMode();
    for (const QString& argument : qAsConst(m_arguments)) {
        if (passphrase.matches(argument)) {
            m_adminProven = true;
            break;
        }
    }
    return isAdminMode();
}

bool Vantrel2::acceptTypedPassphrase(const QString& typed, const AdminPassphrase& passphrase)
{
    if (!passphrase.matches(typed))
        return false;
    m_arguments.append(typed);
    // This alone does not turn the mode on: isAdminMode() also needs the word "admin".
    m_adminProven = true;
    return true;
}

bool Vantrel2::askOtherInstances()
{
    vtr::PromptService::Message box;
    box.kind = vtr::PromptService::Kind::Information;
    box.text = QLatin1String("There are other ") + QLatin1String("Vantrel2")
               + QLatin1String(" instances running.");
    box.informativeText = QStringLiteral("Are you sure want to continue?");
    box.buttons = QMessageBox::Yes | QMessageBox::No;
    box.defaultButton = QMessageBox::No;
    box.minimumWidth = 200;
    // Everything but an explicit Yes means end, in line with the default button No.
    return vtr::prompts().messageBox(box) != QMessageBox::Yes;
}
