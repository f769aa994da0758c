/*
 * Turns typed slot calls into variant lists and such lists back into typed signals. A slot packs
 * its code and arguments through Send and emits sCommand; setCommand() checks an incoming list,
 * switches on its first element and lets decode() emit the matching signal. VTR_COMMAND_TABLE
 * generates both the slots and the switch cases, so the two directions agree on codes and types.
 * Pointers travel as plain addresses, which ties sender and receiver to one process and leaves the
 * lifetime of the objects to the callers.
 */
#include "vtrCommand.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace {

constexpr int kLastCode = 189;
// Reserved gap in the codes: a table row that used it would fail the static_assert in decode().
constexpr int kNoCommand = 53;
constexpr int kOpenCode = 0;
constexpr int kStartCode = 1;
constexpr int kTxMonCode = 68;
constexpr int kSensorFanCode = 106;
constexpr int kCwKeyObjectCode = 184;

// --- Packing: how one argument is stored in the list ----------------------------------------

QVariant packArg(quint32 value) { return QVariant(value); }
QVariant packArg(int value) { return QVariant(value); }
QVariant packArg(bool value) { return QVariant(value); }
QVariant packArg(double value) { return QVariant(value); }
QVariant packArg(quint64 value) { return QVariant(qulonglong(value)); }

// Without this template a pointer would convert to bool and be sent as true. A null pointer
// travels as 0, and nothing is owned or copied.
template <typename T>
QVariant packArg(T* pointer)
{
    return QVariant(qulonglong(reinterpret_cast<quintptr>(pointer)));
}

QVariant packArg(const QList<int>& values)
{
    QVariantList items;
    items.reserve(values.size());
    for (int value : values)
        items.append(QVariant(value));
    return QVariant(items);
}

// Sent as a nested list of addresses in the same order; the read() overload for this type reverses
// it.
QVariant packArg(const QList<void*>& pointers)
{
    QVariantList items;
    items.reserve(pointers.size());
    for (void* pointer : pointers)
        items.append(packArg(pointer));
    return QVariant(items);
}

template <int Code, typename T>
QVariant pack(const T& value)
{
    if constexpr (Code == kSensorFanCode)
        return QVariant(uint(value ? 1 : 0)); // the fan flag travels as a number
    else
        return packArg(value);
}

// Called as Send<code>{this}(arguments...) by every typed slot.
template <int Code>
struct Send
{
    vtrCommand* self;

    template <typename... Args>
    void operator()(const Args&... args) const
    {
        // Set before the emission, so receivers of sCommand already see the new object, whereas
        // decode() stores it after its signal.
        if constexpr (Code == kCwKeyObjectCode)
            ((self->cwKeyObject = args), ...); // the sender remembers the object too
        QVariantList list;
        list.reserve(1 + int(sizeof...(Args)));
        // The code must be element 0, with the arguments after it in slot order: code 1 with true
        // becomes [1, true].
        list.append(QVariant(Code));
        (list.append(pack<Code>(args)), ...);
        emit self->sCommand(QVariant(list));
    }
};

// --- Decoding: how one element is read back ---------------------------------------------------

template <typename T>
struct Tag
{
};

// The empty Tag argument selects the overload, since functions cannot be overloaded by return type
// alone.
quint32 read(const QVariant& v, Tag<quint32>) { return v.toUInt(); }
int read(const QVariant& v, Tag<int>) { return v.toInt(); }
bool read(const QVariant& v, Tag<bool>) { return v.toBool(); }
double read(const QVariant& v, Tag<double>) { return v.toDouble(); }
quint64 read(const QVariant& v, Tag<quint64>) { return v.toULongLong(); }

// The address is trusted to name a T that is still alive; the list carries nothing to check it by.
template <typename T>
T* read(const QVariant& v, Tag<T*>)
{
    return reinterpret_cast<T*>(static_cast<quintptr>(v.toLongLong()));
}

QList<int> read(const QVariant& v, Tag<QList<int>>)
{
    const QVariantList items = v.toList();
    QList<int> values;
    values.reserve(items.size());
    for (const QVariant& item : items)
        values.append(item.toInt());
    return values;
}

QList<void*> read(const QVariant& v, Tag<QList<void*>>)
{
    const QVariantList items = v.toList();
    QList<void*> pointers;
    pointers.reserve(items.size());
    for (const QVariant& item : items)
        pointers.append(read(item, Tag<void*>()));
    return pointers;
}

// Elements are read with the sending slot's parameter type.
template <int Code, typename T>
T readArg(const QVariant& v)
{
    if constexpr (Code == kTxMonCode && std::is_same_v<T, bool>)
        return v.toInt() != 0; // the monitor state is read back as a number
    else
        return read(v, Tag<T>());
}

template <typename Function>
struct Params;

// Takes a slot's parameter list apart; decay drops const and references so that values can be read
// into plain types.
template <typename... Args>
struct Params<void(Args...)>
{
    using Types = std::tuple<std::decay_t<Args>...>;
    static constexpr int count = int(sizeof...(Args));
};

template <int Code, typename Slot, typename... SignalArgs, std::size_t... I>
void emitDecoded(vtrCommand* self, const QVariantList& list,
                 void (vtrCommand::*signal)(SignalArgs...), std::index_sequence<I...>)
{
    using SlotTypes = typename Params<Slot>::Types;
    // I + 1 skips the code in element 0. Each element is read as the slot's type and then cast to
    // the signal's type, as the two may differ.
    emit (self->*signal)(static_cast<std::decay_t<SignalArgs>>(
        readArg<Code, std::tuple_element_t<I, SlotTypes>>(list.at(int(I) + 1)))...);
}

// Emits the code's signal with the elements after the code; a list too short for the code is
// ignored, surplus elements are not read.
template <int Code, typename Slot, typename... SignalArgs>
void decode(vtrCommand* self, const QVariantList& list, void (vtrCommand::*signal)(SignalArgs...))
{
    static_assert(Code >= 0 && Code <= kLastCode && Code != kNoCommand, "code out of the table");
    static_assert(Params<Slot>::count == int(sizeof...(SignalArgs)), "slot and signal arity differ");

    // A signal with two arguments needs three elements, so a list of two is dropped here.
    if (list.size() <= int(sizeof...(SignalArgs)))
        return;
    emitDecoded<Code, Slot>(self, list, signal, std::index_sequence_for<SignalArgs...>());

    if constexpr (Code == kOpenCode) {
        // The general signal has already gone out; sOpen or sClose follows it.
        if (readArg<Code, bool>(list.at(1)))
            emit self->sOpen();
        else
            emit self->sClose();
    } else if constexpr (Code == kStartCode) {
        if (readArg<Code, bool>(list.at(1)))
            emit self->sStart();
        else
            emit self->sStop();
    } else if constexpr (Code == kCwKeyObjectCode) {
        // Stored after delivery: receivers of the signal still see the previous object.
        self->cwKeyObject = readArg<Code, CwKeyControlAbstract*>(list.at(1));
    }
}

} // namespace

vtrCommand::vtrCommand()
    : vtrCommand(false, false)
{
}

vtrCommand::vtrCommand(bool debugMode, bool adminMode)
    : QObject(nullptr)
    , m_debugMode(debugMode)
    , m_adminMode(adminMode)
{
}

// These shorthands go through the bool overloads, so they are sent like any other command.
void vtrCommand::open() { open(true); }
void vtrCommand::close() { open(false); }
void vtrCommand::start() { start(true); }
void vtrCommand::stop() { start(false); }

// The names argument brings its own parentheses and so forms the call on Send.
#define VTR_COMMAND_DEFINE_SLOT(code, slot, params, names, signal, signalTypes) \
    void vtrCommand::slot params { Send<code>{this} names; }

VTR_COMMAND_TABLE(VTR_COMMAND_DEFINE_SLOT)

#undef VTR_COMMAND_DEFINE_SLOT

void vtrCommand::setCommand(const QVariant& cmd)
{
    // Only a variant list is a command (not a string or byte-array list).
    if (cmd.userType() != QMetaType::QVariantList)
        return;
    // The type check above makes this cast valid, and the reference avoids copying the list.
    const QVariantList& list = *static_cast<const QVariantList*>(cmd.constData());
    if (list.isEmpty())
        return;

// The cast picks the signal overload by its parameter types. Two rows with the same code would not
// compile, as case labels must differ.
#define VTR_COMMAND_DECODE_CASE(code, slot, params, names, signal, signalTypes)               \
    case code:                                                                            \
        decode<code, void params>(this, list,                                             \
                                  static_cast<void (vtrCommand::*) signalTypes>(&vtrCommand::signal)); \
        break;

    // Unknown codes, negative codes and code 53 fall through to nothing.
    switch (list.at(0).toInt()) {
        VTR_COMMAND_TABLE(VTR_COMMAND_DECODE_CASE)
    default:
        break;
    }

#undef VTR_COMMAND_DECODE_CASE
}
