// Writes the administrator pass-phrase hash file of an installation. The pass phrase is read from
// the standard input (never from the command line, where other users could see it).
//
//   vtr-admin-passphrase [--iterations N] <hash file>
#include "AdminPassphrase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// Exit status 2 stands for a bad command line, here and for an iteration count out of range in
// main(); 1 stands for a phrase that is refused or a file that cannot be written.
int usage()
{
    std::fprintf(stderr,
                 "usage: vtr-admin-passphrase [--iterations N] <hash file>\n"
                 "Reads the %d-character pass phrase from standard input and writes its salted\n"
                 "hash to <hash file> (for the program: admin-passphrase.pbkdf2 beside it).\n",
                 AdminPassphrase::kLength);
    return 2;
}

// One line from standard input, without echo when it is a terminal.
QString readPhrase(const char* prompt)
{
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    // A pipe or a file has no echo to switch off, so there the prompt and the terminal settings
    // are left out.
    if (tty) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // Only the ECHO bit is cleared, in a copy; the untouched settings go back once the line is
        // read. A return added in between would leave the user's shell without echo.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The user's Enter was not echoed either, so the line is ended here.
        std::fprintf(stderr, "\n");
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int iterations = AdminPassphrase::kDefaultIterations;
    // The option counts only as the first of exactly three arguments: "--iterations N file" sets
    // the count and leaves just "file". Any other use of it ends in the usage text, since one
    // argument must remain and it must not begin with a dash.
    if (args.size() == 3 && args[0] == QLatin1String("--iterations")) {
        bool ok = false;
        iterations = args[1].toInt(&ok);
        if (!ok || iterations < AdminPassphrase::kMinIterations
            || iterations > AdminPassphrase::kMaxIterations) {
            std::fprintf(stderr, "iterations must be from %d to %d\n", AdminPassphrase::kMinIterations,
                         AdminPassphrase::kMaxIterations);
            return 2;
        }
        args = args.mid(2);
    }
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-')))
        return usage();

    const QString phrase = readPhrase("Administrator pass phrase: ");
    if (phrase.size() != AdminPassphrase::kLength) {
        std::fprintf(stderr, "the pass phrase must have exactly %d characters\n", AdminPassphrase::kLength);
        return 1;
    }
    // A typed phrase could not be seen, so it is asked for twice; piped input is read once.
    if (::isatty(STDIN_FILENO) && readPhrase("Again: ") != phrase) {
        std::fprintf(stderr, "the two entries differ\n");
        return 1;
    }

    // QSaveFile writes to a temporary file and puts it in place only in commit(), so a failure at
    // any of the three steps leaves an existing hash file as it was.
    QSaveFile file(args[0]);
    if (!file.open(QIODevice::WriteOnly) || file.write(AdminPassphrase::makeRecord(phrase, iterations)) < 0
        || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    // Set after commit(), when the new file stands under its final name: the owner may write,
    // everyone may read.
    QFile::setPermissions(args[0], QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                       | QFile::ReadOther);
    return 0;
}
