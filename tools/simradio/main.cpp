// vtr-simradio: a simulated radio on a loopback address, for running the program without hardware.
#include "SimRadio.h"
#include "SimStream.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vtr-simradio"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated radio for tests and demonstrations."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("address"),
                      QStringLiteral("IPv4 address to serve on (not 127.0.0.1)."),
                      QStringLiteral("address"), QStringLiteral("127.0.0.2")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Command port."),
                      QStringLiteral("port"), QStringLiteral("50001")});
    parser.addOption({QStringLiteral("stream"),
                      QStringLiteral("Stream receive IQ on the command port + 1 at once, at this rate "
                                     "(39062.5, 78125, 156250 or 312500 Hz)."),
                      QStringLiteral("rate")});
    parser.process(app);

    QTextStream err(stderr);
    const QHostAddress address(parser.value(QStringLiteral("address")));
    bool portOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    // 127.0.0.1 is where the program sends from, so it would hear its own commands as answers.
    if (address.protocol() != QAbstractSocket::IPv4Protocol
        || address == QHostAddress(QHostAddress::LocalHost)) {
        err << "vtr-simradio: --address must be an IPv4 address other than 127.0.0.1\n";
        return 2;
    }
    if (!portOk || port == 0 || port > 65534) { // the stream takes port + 1
        err << "vtr-simradio: --port must be 1..65534\n";
        return 2;
    }

    vtr::sim::SimRadio radio;
    radio.setRecordLimit(0); // nobody reads the record here, and a long run would fill it
    if (!radio.start(address, quint16(port))) {
        err << "vtr-simradio: cannot bind " << address.toString() << ':' << port << '\n';
        return 1;
    }
    vtr::sim::SimStream stream;
    if (!stream.start(address, quint16(port + 1))) {
        err << "vtr-simradio: cannot bind " << address.toString() << ':' << port + 1 << '\n';
        return 1;
    }
    radio.setCommandObserver(vtr::sim::followCommands(stream));
    if (parser.isSet(QStringLiteral("stream"))) {
        bool rateOk = false;
        const double rate = parser.value(QStringLiteral("stream")).toDouble(&rateOk);
        if (!rateOk || (rate != 39062.5 && rate != 78125 && rate != 156250 && rate != 312500)) {
            err << "vtr-simradio: --stream must be 39062.5, 78125, 156250 or 312500\n";
            return 2;
        }
        stream.setRate(rate);
        stream.setStreaming(true);
    }
    QTextStream out(stdout);
    out << "vtr-simradio: listening on " << address.toString() << ':' << port << Qt::endl;
    return app.exec();
}
