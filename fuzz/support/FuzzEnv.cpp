#include "FuzzEnv.h"

#include "ConfigDirectory.h"
#include "IniVariants.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace vtr::fuzz {

namespace {

QTemporaryDir* g_root = nullptr;
QString g_flushPath;

// Qt 5 keeps the settings files it has read in a cache of cost 100, a file costing 10 plus a
// quarter of the keys it has parsed, and makes room for a new entry by dropping the oldest ones. A
// file of exactly that cost, once parsed, takes the whole cache when its reader goes: every other
// file is dropped.
void writeFlushFile(const QString& path)
{
    QByteArray text("[f]\n");
    for (int i = 0; i < 360; ++i)
        text += QByteArray::number(i) + "=\n";
    writeFile(path, text);
}

void quiet(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(text));
        std::abort();
    }
}

} // namespace

void init(int* argc, char*** argv, App app)
{
    // In memory where the machine has it: the file targets write their input for every run, and
    // a disk makes that eight times slower than the parsing.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base0 = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    // libFuzzer ends some runs with _Exit, past the removal below: folders whose process is gone
    // are removed here.
    for (const QFileInfo& d : QDir(base0).entryInfoList({QStringLiteral("vtr-fuzz-*")}, QDir::Dirs)) {
        const qint64 pid = d.fileName().section(QLatin1Char('-'), 2, 2).toLongLong();
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(d.filePath()).removeRecursively();
    }
    g_root = new QTemporaryDir(base0 + QStringLiteral("/vtr-fuzz-%1-XXXXXX").arg(qint64(::getpid())));
    std::atexit([] { delete g_root; });
    const QByteArray base = g_root->path().toLocal8Bit();
    for (const char* sub : {"home", "config", "data", "cache", "runtime"})
        QDir().mkpath(QString::fromLocal8Bit(base + '/' + sub));
    QFile::setPermissions(QString::fromLocal8Bit(base + "/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", base + "/home");
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    qputenv("TMPDIR", base); // temporary copies of the input files, in memory too
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("VTR_FUZZ_VERBOSE"))
        qInstallMessageHandler(quiet);
    // The application object lives for the whole run, as the program's does.
    if (app == App::Widgets)
        new QApplication(*argc, *argv);
    else
        new QCoreApplication(*argc, *argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel2"));
    QDir().mkpath(configDirectory());
    g_flushPath = g_root->path() + QStringLiteral("/settings-flush.ini");
    writeFlushFile(g_flushPath);
}

QString root()
{
    return g_root->path();
}

QString configDir()
{
    return configDirectory();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        fail("cannot write the input file");
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void forgetSettingsFiles()
{
    QSettings flush(g_flushPath, QSettings::IniFormat);
    flush.value(QStringLiteral("f/0")); // parses it
}

void forgetSettingsFile(const QString& path)
{
    if (path.isEmpty())
        return;
    QFile::remove(path);
    // This reader takes the kept copy, finds the file gone and empties it; an empty copy is
    // dropped with its last reader.
    QSettings gone(path, QSettings::IniFormat);
}

IniInput::IniInput(const QString& path)
    : m_path(path)
    , m_read(readableIniPath(path, m_copy))
    , m_settings(std::make_unique<QSettings>(m_read, QSettings::IniFormat))
{
}

IniInput::~IniInput()
{
    // Read again with its file gone, the parsed copy empties, and an empty copy is dropped with
    // its last reader instead of being kept: cheaper than forgetting it afterwards. A reader that
    // set a value writes the file back at the first sync.
    for (int pass = 0; pass < 2; ++pass) {
        m_copy.remove();
        QFile::remove(m_path);
        m_settings->sync();
    }
    m_settings.reset();
}

void dropDeferredCalls()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // Qt parents each pending delayed single-shot call to the dispatcher until it has run.
    const QObjectList pending = dispatcher->children();
    for (QObject* timer : pending)
        if (timer->inherits("QSingleShotTimer"))
            delete timer;
}

void runDeferredCalls()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; dispatcher && round < 100; ++round) {
        QList<QPair<int, QPointer<QObject>>> pending;
        const QObjectList children = dispatcher->children();
        for (QObject* timer : children) {
            if (!timer->inherits("QSingleShotTimer"))
                continue;
            const auto timers = dispatcher->registeredTimers(timer);
            pending.append({timers.isEmpty() ? 0 : timers.front().interval, QPointer<QObject>(timer)});
        }
        if (pending.isEmpty())
            return;
        std::stable_sort(pending.begin(), pending.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // A single-shot timer runs its call on any timer event and then deletes itself.
        for (const auto& entry : qAsConst(pending)) {
            QTimerEvent event(0);
            if (entry.second)
                QCoreApplication::sendEvent(entry.second, &event);
        }
        settle();
    }
    fail("delayed calls keep starting others");
}

void endInput()
{
    settle();
    dropDeferredCalls();
    forgetSettingsFiles();
}

bool checkReuse()
{
    static const bool on = qEnvironmentVariableIsSet("VTR_FUZZ_CHECK_REUSE");
    return on;
}

namespace {

// What depends on the moment it is read rather than on what the object was given: a running
// timer's time left, and the geometry of widgets never shown, which follows whenever their
// layouts last ran.
bool isMomentary(const char* property)
{
    static const QSet<QByteArray> names{"remainingTime", "geometry", "frameGeometry", "normalGeometry",
                                        "pos", "x", "y", "size", "width", "height", "rect", "frameSize",
                                        "childrenRect", "childrenRegion", "sizeHint", "minimumSizeHint"};
    return names.contains(QByteArray(property));
}

} // namespace

// Per object: its class and name, then its stored properties that print as text.
ObjectState stateOf(const QObject* root)
{
    QList<const QObject*> objects{root};
    for (const QObject* child : root->findChildren<QObject*>())
        objects.append(child);
    ObjectState states;
    for (const QObject* object : objects) {
        const QMetaObject* meta = object->metaObject();
        QStringList state{QString::fromLatin1(meta->className()) + QLatin1Char(' ') + object->objectName()};
        // Plot items follow their data when a display timer redraws them.
        const bool plotItem = qstrncmp(meta->className(), "QCP", 3) == 0;
        for (int i = 0; i < meta->propertyCount() && !plotItem; ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isStored(object) || !property.isReadable() || isMomentary(property.name()))
                continue;
            const QVariant value = property.read(object);
            if (value.canConvert<QString>())
                state.append(QString::fromLatin1(property.name()) + QLatin1Char('=') + value.toString());
        }
        states.append(state);
    }
    return states;
}

ObjectState writtenState(const std::function<void(QSettings*)>& write)
{
    const QString path = root() + QStringLiteral("/written.ini");
    QFile::remove(path);
    QStringList lines{QStringLiteral("written")};
    {
        QSettings settings(path, QSettings::IniFormat);
        write(&settings);
        for (const QString& key : settings.allKeys())
            lines.append(key + QLatin1Char('=') + settings.value(key).toString());
    }
    forgetSettingsFile(path);
    return {lines};
}

void expectSameState(const ObjectState& a, const ObjectState& b)
{
    for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a[i] == b[i])
            continue;
        std::fprintf(stderr, "object %d, kept %s, fresh %s\n", i, qPrintable(a[i].front()),
                     qPrintable(b[i].front()));
        for (int k = 1; a[i].front() == b[i].front() && k < qMin(a[i].size(), b[i].size()); ++k)
            if (a[i][k] != b[i][k])
                std::fprintf(stderr, "  kept %s, fresh %s\n", qPrintable(a[i][k]), qPrintable(b[i][k]));
        fail("a kept object differs from one built for the input");
    }
    if (a.size() != b.size()) {
        const ObjectState& longer = a.size() > b.size() ? a : b;
        std::fprintf(stderr, "kept: %d objects, fresh: %d; the first extra one: %s\n", int(a.size()),
                     int(b.size()), qPrintable(longer[qMin(a.size(), b.size())].front()));
        fail("a kept object differs from one built for the input");
    }
}

void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

} // namespace vtr::fuzz
