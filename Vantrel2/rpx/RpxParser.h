#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace Korvane {

class RpxParserAbstract;
class RpxTrxState;

// Base of every RPX text command: takes the entries of a received frame that are its own and
// answers through message(). The entry grammar is written once here, for every command.
class RpxParserCommandAbsract : public QObject
{
    Q_OBJECT

public:
    // One entry a command took: its colon-separated parts (the first is the keyword) and the
    // comma-separated arguments of the last part.
    struct Entry
    {
        QStringList parts;
        QStringList args;
    };

    RpxParserCommandAbsract(RpxParserAbstract* parser, RpxTrxState* state, QObject* parent = nullptr);

    RpxParserAbstract* parser() const { return m_parser; }
    RpxTrxState* state() const { return m_state; }

    // Base-10 C-locale conversions; false (and the output untouched) when the text is no number.
    static bool toInt(const QString& text, int& out);
    static bool toUInt(const QString& text, uint& out);
    static bool toLongLong(const QString& text, qlonglong& out);
    static bool toDouble(const QString& text, double& out);

public slots:
    // Consumes the entries that belong to this command; true when it took at least one.
    virtual bool parse(QStringList& entries) = 0;
    // Sends the command's current state to its client.
    virtual void announce() {}

signals:
    void message(QString string);

protected:
    // Takes every entry equal to 'keyword' and calls 'handle' once for each, in order.
    static bool consumeBare(QStringList& entries, const QString& keyword, const std::function<void()>& handle);
    // Takes every entry that has 'keyword' as its first colon part and minParts..maxParts
    // parts, and calls 'handle' with it, in order. Others stay in the list, in order. One pass,
    // so a frame costs time in proportion to its entries.
    static bool consumeEntries(QStringList& entries, const QString& keyword, int minParts, int maxParts,
                               const std::function<void(const Entry&)>& handle);

private:
    RpxParserAbstract* m_parser;
    RpxTrxState* m_state;
};

// A client's text parser: cuts each received frame into entries and hands them to its commands.
class RpxParserAbstract : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void message(QString string);

public slots:
    virtual void parse(const QString& text) = 0;
    virtual void addCommand(RpxParserCommandAbsract* command) = 0;
};

class RpxParser : public RpxParserAbstract
{
    Q_OBJECT

public:
    using RpxParserAbstract::RpxParserAbstract;

    const QList<RpxParserCommandAbsract*>& commands() const { return m_commands; }

public slots:
    // Lower-cases the frame and splits it at ";" (empty entries skipped, nothing trimmed); the
    // commands then take their entries in registration order. The rest is dropped silently.
    void parse(const QString& text) override;
    // Ignores a null command and one already registered; forwards the command's messages.
    void addCommand(RpxParserCommandAbsract* command) override;

private:
    QList<RpxParserCommandAbsract*> m_commands;
};

} // namespace Korvane
