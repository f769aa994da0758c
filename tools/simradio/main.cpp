// vtr-simradio: a simulated radio on a loopback address, for running the program without hardware.
#include "SimRadio.h"
#include "SimStream.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdio>

// Turns the command line into a running simulated radio: a SimRadio answers commands on the chosen
// port, and a SimStream carries IQ data on the port above it. Options are checked along the way
// and the objects configured before control passes to the event loop. The two are joined by an
// observer that hands commands arriving at the radio to the stream, so a client can start, stop
// and tune the stream. The exit code is 2 for a bad option value and 1 when a port cannot be
// bound.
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
    parser.addOption({QStringLiteral("carrier"),
                      QStringLiteral("A carrier on the air at this frequency (Hz), at a level in dBFS (default "
                                     "-30), heard by each receiver at its offset from where it is tuned."),
                      QStringLiteral("hz[,dbfs]")});
    parser.addOption({QStringLiteral("noise"),
                      QStringLiteral("Gaussian noise under the carrier at this level (dBFS, the RMS of the "
                                     "complex samples)."),
                      QStringLiteral("dbfs")});
    parser.addOption({QStringLiteral("blank-calibration"),
                      QStringLiteral("Start with zeroed calibration records, whose checksums do not match, in "
                                     "place of the factory records.")});
    parser.addOption({QStringLiteral("tx-timeout"),
                      QStringLiteral("Transmit watchdog: after this many seconds of transmitting the radio returns "
                                     "to receive and reports alarm 7 (default 300; 0: never)."),
                      QStringLiteral("seconds"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("alarm"),
                      QStringLiteral("Start in this amplifier-protection alarm (2..255; 7: the transmit watchdog's), "
                                     "held as a radio holds it until told to receive or transmit."),
                      QStringLiteral("code")});
    parser.addOption({QStringLiteral("log"),
                      QStringLiteral("Print every command answered (\"command <code> <address field>\" in hex, then the "
                                     "payload's first word in decimal) and, "
                                     "twice a second while streaming, the receive datagrams sent and answered "
                                     "(\"stream sent <n> answered <n> audio <n>\").")});
    // Does not return for --help or an unknown option; it prints its text and ends the process.
    // Values are not checked here, so each option is validated where it is read.
    parser.process(app);

    // Buffered text; it is written out at the latest when this object is destroyed as main
    // returns, which covers the error paths below.
    QTextStream err(stderr);
    // Text that is no IP address gives a null address, whose protocol is not IPv4, so the check
    // below refuses it too.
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

    // What both receivers hear: the carrier (or nothing) over the noise floor (or none).
    vtr::sim::SimSignalSetting air{vtr::sim::SimSignal::Silence, 0.0, 0.0, 0.0};
    if (parser.isSet(QStringLiteral("carrier"))) {
        const QStringList parts = parser.value(QStringLiteral("carrier")).split(QLatin1Char(','));
        // With no comma there is no level to parse, so levelOk starts true and -30 applies; with
        // one comma the parse below decides it. For example "14100000,-40" gives hz 14100000 and
        // level -40.
        bool hzOk = false, levelOk = parts.size() == 1;
        const double hz = parts.value(0).toDouble(&hzOk);
        const double level = parts.size() == 2 ? parts[1].toDouble(&levelOk) : -30.0;
        if (parts.size() > 2 || !hzOk || !levelOk || !(hz > 0.0 && hz < 160e6) || !(level <= 0.0 && level >= -200.0)) {
            err << "vtr-simradio: --carrier must be <hz>[,<dBFS>] with 0 < hz < 160000000 and -200 <= dBFS <= 0\n";
            return 2;
        }
        air.signal = vtr::sim::SimSignal::Carrier;
        air.frequency = hz;
        // Level in dBFS to a fraction of full scale: -30 gives about 0.0316, -40 gives 0.01 and 0
        // gives 1.
        air.amplitude = std::pow(10.0, level / 20.0);
    }
    if (parser.isSet(QStringLiteral("noise"))) {
        bool ok = false;
        const double level = parser.value(QStringLiteral("noise")).toDouble(&ok);
        if (!ok || !(level <= 0.0 && level >= -200.0)) {
            err << "vtr-simradio: --noise must be a level from -200 to 0 dBFS\n";
            return 2;
        }
        air.noise = std::pow(10.0, level / 20.0) / std::sqrt(2.0);
    }

    vtr::sim::SimRadio radio;
    radio.setRecordLimit(0); // nobody reads the record here, and a long run would fill it
    if (parser.isSet(QStringLiteral("blank-calibration")))
        radio.blankCalibration();
    // Returns the exit code so that callers can report and leave main in one statement. The extra
    // hint depends on an exact match with the bind error's text; any other wording still prints
    // the plain message.
    auto taken = [&err, &address](uint at, const QString& why) {
        err << "vtr-simradio: cannot listen on " << address.toString() << ':' << at << ": " << why;
        if (why == QLatin1String("Address already in use"))
            err << " (another radio or program holds this port on this address or on all addresses; "
                   "choose another --address or --port)";
        err << '\n';
        return 1;
    };
    // The cast cannot truncate, since the port was limited to 65534 above; that limit also keeps
    // port + 1 within 16 bits for the stream.
    if (!radio.start(address, quint16(port)))
        return taken(port, radio.bindError());
    bool txTimeoutOk = false;
    const double txTimeout = parser.value(QStringLiteral("tx-timeout")).toDouble(&txTimeoutOk);
    if (!txTimeoutOk || !(txTimeout >= 0.0 && txTimeout <= 86400.0)) {
        err << "vtr-simradio: --tx-timeout must be 0..86400 seconds\n";
        return 2;
    }
    uint alarm = 0;
    if (parser.isSet(QStringLiteral("alarm"))) {
        bool alarmOk = false;
        alarm = parser.value(QStringLiteral("alarm")).toUInt(&alarmOk);
        if (!alarmOk || alarm < 2 || alarm > 255) {
            err << "vtr-simradio: --alarm must be 2..255\n";
            return 2;
        }
    }
    vtr::sim::SimStream stream;
    // Seconds to milliseconds: 300 becomes 300000. The 86400 limit gives at most 86400000, which
    // fits an int, and 0 keeps its meaning of never.
    stream.setTransmitLimit(int(txTimeout * 1000.0));
    // Set before anything can start the stream, because a held alarm is reported when streaming
    // starts. Without the option this passes 0, meaning no alarm.
    stream.setAlarm(alarm);
    if (!stream.start(address, quint16(port + 1)))
        return taken(port + 1, stream.bindError());
    // With neither option the stream keeps its own default signal. With --noise alone the signal
    // stays Silence, so only the noise floor is heard.
    if (parser.isSet(QStringLiteral("carrier")) || parser.isSet(QStringLiteral("noise"))) {
        stream.setSignal(0, air);
        stream.setSignal(1, air);
    }
    // Holds a reference to the stream, so the stream must outlive every call made through it.
    auto follow = vtr::sim::followCommands(stream);
    const bool log = parser.isSet(QStringLiteral("log"));
    if (log) {
        // The observer runs on the radio's thread; each line goes out whole.
        radio.setCommandObserver([follow](const QByteArray& request, const QHostAddress& sender, quint16 senderPort) {
            follow(request, sender, senderPort);
            if (request.size() < 10)
                return;
            // The payload's first word: eight bytes when it has them (a frequency), else four.
            const int length = request.size() >= 18 ? qFromLittleEndian<quint16>(request.constData() + 4) : 0;
            // Both the declared length and the bytes received must cover the word, which keeps the
            // reads inside the datagram: 18 + 8 = 26 or 18 + 4 = 22. Otherwise 0 is printed. An
            // eight-byte receive frequency of 14.1 MHz, in tenths of a hertz, prints as 141000000.
            unsigned long long value = 0;
            if (length >= 8 && request.size() >= 26)
                value = qFromLittleEndian<quint64>(request.constData() + 18);
            else if (length >= 4 && request.size() >= 22)
                value = qFromLittleEndian<quint32>(request.constData() + 18);
            std::printf("command %02x %x %llu\n", unsigned(qFromLittleEndian<quint16>(request.constData() + 2)),
                        unsigned(qFromLittleEndian<quint32>(request.constData() + 6)), value);
            // Output to a pipe or file is block-buffered, so without the flush a reading process
            // would see the line late.
            std::fflush(stdout);
        });
    } else {
        radio.setCommandObserver(follow);
    }
    QTimer counts;
    QObject::connect(&counts, &QTimer::timeout, [&stream] {
        if (!stream.streaming())
            return;
        // The three figures come from one returned copy, not from separate queries while the
        // stream runs.
        const vtr::sim::SimStreamStats s = stream.stats();
        std::printf("stream sent %llu answered %llu audio %llu\n", static_cast<unsigned long long>(s.rxSent),
                    static_cast<unsigned long long>(s.rxAnswered), static_cast<unsigned long long>(s.audioAnswers));
        std::fflush(stdout);
    });
    // The timer only fires once app.exec() runs below; without --log it is never started and the
    // connection stays idle.
    if (log)
        counts.start(500);
    if (parser.isSet(QStringLiteral("stream"))) {
        bool rateOk = false;
        const double rate = parser.value(QStringLiteral("stream")).toDouble(&rateOk);
        // Exact comparison works because all four rates are exactly representable as doubles. NaN
        // differs from each of them and is refused.
        if (!rateOk || (rate != 39062.5 && rate != 78125 && rate != 156250 && rate != 312500)) {
            err << "vtr-simradio: --stream must be 39062.5, 78125, 156250 or 312500\n";
            return 2;
        }
        stream.setRate(rate);
        stream.setStreaming(true);
    }
    // Reached only after both ports are bound, so a script can wait for this line before it sends
    // commands.
    std::printf("vtr-simradio: listening on %s:%u\n", qPrintable(address.toString()), port);
    std::fflush(stdout);
    // Blocks here, which keeps the radio, the stream and the timer, all locals of main, alive
    // while the program serves.
    return app.exec();
}
