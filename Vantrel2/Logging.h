#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace spdlog {
class logger;
}

// The log file: the configuration directory + "/logfile.log", fixed at the first call. With
// "--logfile" on the command line that first call also empties the file and sends every Qt
// message into it (logMessageHandler).
const QString& logFilePath();

// Appends one Qt message to the log file as "<prefix><text> ; <file> ; <function> ; <line>" CR LF.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Deletes the previous log file and makes the default logger "Vantrel2": standard output plus a
// rotating file at 'path' (standard output alone when 'path' is empty). Throws spdlog::spdlog_ex
// when the file cannot be opened.
std::shared_ptr<spdlog::logger> setupLogging(const QString& path);
