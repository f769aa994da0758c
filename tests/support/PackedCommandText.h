#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>

// Packed panel commands as comparable text: the code, then each argument with its type.
namespace vtr::test {

inline QString describe(const QVariantList& list)
{
    QStringList parts;
    for (int i = 0; i < list.size(); ++i)
        parts << (i == 0 ? list[i].toString()
                         : QString::fromLatin1(list[i].typeName()) + ':' + list[i].toString());
    return parts.join(' ');
}

// An expected argument: receiver and channel numbers as quint32, steps as int, switches as bool.
struct Arg
{
    QVariant v;
    Arg(quint32 u) : v(QVariant::fromValue(u)) {}
    Arg(int i) : v(i) {}
    Arg(bool b) : v(b) {}
};

inline QString cmd(int code, std::initializer_list<Arg> args = {})
{
    QVariantList list{code};
    for (const Arg& a : args)
        list << a.v;
    return describe(list);
}

} // namespace vtr::test
