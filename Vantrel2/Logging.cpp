/*
 * Keeps two logging paths apart: Qt's own messages, appended to the log file by a handler, and an
 * spdlog logger writing to standard output and a rotating file. The handler is installed while the
 * path is first worked out, so logFilePath() has to run once before Qt messages can reach the
 * file.
 */
#include "Logging.h"

#include "ConfigDirectory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <vector>

namespace {

// 100 * 1024 * 1024 bytes, so a file rotates at 100 MiB.
constexpr std::size_t kMaxLogBytes = 104857600;
constexpr std::size_t kMaxLogFiles = 99999;
constexpr char kPattern[] = "[thread %t , time %H:%M:%S:%e] %v";

} // namespace

const QString& logFilePath()
{
    static const QString path = [] {
        QString p = configDirectory() + QLatin1String("/logfile.log");
        if (QCoreApplication::arguments().contains(QLatin1String("--logfile"))) {
            QFile file(p);
            if (file.open(QIODevice::WriteOnly))
                file.close();
            qInstallMessageHandler(logMessageHandler);
        }
        return p;
    }();
    return path;
}

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* prefix = nullptr;
    switch (type) {
    case QtDebugMsg:
        prefix = "Debug: ";
        break;
    case QtWarningMsg:
        prefix = "Warning: ";
        break;
    case QtCriticalMsg:
        prefix = "Critical: ";
        break;
    case QtFatalMsg:
        prefix = "Fatal: ";
        break;
    // QtInfoMsg ends up here too and is dropped.
    default:
        return;
    }

    // Opened and closed for each message, so the text has left the program's buffers when the
    // handler returns.
    QFile file(logFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QTextStream out(&file);
        out.setCodec("UTF-8");
        out << prefix << message << " ; " << QString::fromUtf8(context.file) << " ; "
            << QString::fromUtf8(context.function) << " ; "
            << context.line << '\r' << Qt::endl;
        file.close();
    }
    if (type == QtFatalMsg)
        QCoreApplication::exit(1);
}

std::shared_ptr<spdlog::logger> setupLogging(const QString& path)
{
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stdout_sink_mt>()};
    if (!path.isEmpty()) {
        const std::string file = path.toLocal8Bit().toStdString();
        // The rotating sink appends to an existing file, so the old one has to go first.
        std::remove(file.c_str());
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file, kMaxLogBytes, kMaxLogFiles));
    }
    auto logger = std::make_shared<spdlog::logger>("Vantrel2", sinks.begin(), sinks.end());
    spdlog::register_logger(logger);
    spdlog::set_default_logger(logger);
    for (const spdlog::sink_ptr& sink : sinks)
        sink->set_pattern(kPattern);
    // Both settings are applied to registered loggers, so they come after register_logger(). With
    // the level at info, whatever passes is flushed at once.
    spdlog::flush_on(spdlog::level::debug);
    spdlog::set_level(spdlog::level::info);
    return logger;
}
