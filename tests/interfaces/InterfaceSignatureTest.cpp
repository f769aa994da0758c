/*
 * Pins what Qt's meta-object system knows of the plug-in interfaces: each class name, and the
 * exact text and order of the signals and slots the class itself declares. Expected lists from a
 * table are split by words and compared with what signatures reads from each staticMetaObject, so
 * a renamed, retyped, added or moved entry fails under its interface's name. No objects are
 * created, so abstract classes need no stubs. The last checks cover two base classes and one enum
 * value.
 */
#include "AntennaSwitcherAbstract.h"
#include "BridgeAbstract.h"
#include "CatAbstract.h"
#include "CwCoreAbstract.h"
#include "DeviceAbstract.h"
#include "LineOutAbstract.h"
#include "RadioNotchFilterControlAbstract.h"
#include "SignalAnalyzerAbstract.h"
#include "SoundDeviceManagerAbstract.h"
#include "SoundOutAbstract.h"
#include "StreamServerAbstract.h"
#include "TrafficExchangeAbstract.h"
#include "VacAbstract.h"
#include "VelkorAbstract.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

namespace {

// Starts at methodOffset, the first method the class declares itself, so inherited ones such as
// destroyed or deleteLater stay out. Index order is kept, and that is the order being tested. Qt
// reports signatures in normalised form, with const references reduced to plain values, so the
// table has to say QVariant where a declaration may say const QVariant&. A default argument would
// add a further, shorter entry.
QStringList signatures(const QMetaObject& mo, QMetaMethod::MethodType type)
{
    QStringList list;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == type)
            list << QString::fromLatin1(mo.method(i).methodSignature());
    return list;
}

// None of the listed signatures contains a space, so splitting on spaces is enough. SkipEmptyParts
// turns an empty text into an empty list and not a list of one empty string, which matches an
// interface without signals or slots.
QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The name is written out apart from the meta-object so that className() is checked against
// independent text; it also labels failures.
struct MetaCase
{
    const char* name;
    const QMetaObject* meta;
    const char* signalList; // space separated, in declaration order
    const char* slotList;
};

} // namespace

// Plug-ins join these objects by name (SIGNAL/SLOT strings) and by index, so each signature and
// its position must be exactly what the interface's description gives.
TEST(InterfaceSignatures, SignalsAndSlotsInTheirOrder)
{
    // Adjacent literals are joined into one list, so a piece that another follows must end in a
    // space or two signatures merge. Spelling counts letter by letter, toneChacked included, since
    // a SIGNAL string must match it. The two txEqualizer entries are overloads told apart by their
    // parameters.
    const MetaCase cases[] = {
        {"DeviceAbstract", &DeviceAbstract::staticMetaObject,
            "changedSampleRate(double) devClosed() txDrive(uint,uint) txToneDrive(uint,uint) "
            "txMicId(uint,uint) txMicValue(uint,int) txEqualizer(uint,bool) "
            "txEqualizer(uint,QList<int>) txVoxEnable(uint,bool) rxSpectrum(uint) txSpectrum(uint) "
            "bsSpectrum() dBmMeter(uint,uint,double) adcMeter(uint,uint,double,double) "
            "powerMeter(uint,uint,double) swrMeter(uint,uint,double) micMeter(uint,uint,double) "
            "temperatureMeter(double) UpitMeter(double) IpitMeter(double) fanEnable(bool) "
            "txEnable(uint,bool) toneChacked(uint,bool) moxChacked(uint,bool) moxEnable(uint,bool) "
            "trxLock(uint,bool) sTxComp(uint,bool) sTxCompValue(uint,int) sTxCompThr(uint,int) "
            "txMicAgcEnable(uint,bool) sCwKeyProg(uint,bool) sCwKeyProgDashDot(uint,bool,bool) "
            "sVacEnable(uint,bool) sCw(uint,bool,bool,bool,bool,uint,uint,double,uint,uint) "
            "sWriteIQ(bool,int) sIqFixedFreqDds(bool,double) sTxBandFilter(uint,int,int) "
            "sDigOffset(int,int) sVoicePlay(uint,bool) sVoiceRec(uint,bool) updatePreamp() streamLost()",
            "open() close() start() stop() retranslate() writeSettings(QSettings*) "
            "readSettings(QSettings*) writeProfile(QSettings*) readProfile(QSettings*)"},
        {"BridgeAbstract", &BridgeAbstract::staticMetaObject,
            "switchedDisplayDpi(bool) atuAvalibleChanged(bool) atuEnableChanged(bool) atuLock() "
            "atuUnlock()",
            ""},
        {"SoundDeviceManagerAbstract", &SoundDeviceManagerAbstract::staticMetaObject, "", ""},
        {"SoundOutAbstract", &SoundOutAbstract::staticMetaObject,
            "opened() closed() bufferSizeChanged(uint)", ""},
        {"LineOutAbstract", &LineOutAbstract::staticMetaObject,
            "opened() closed() openedSC() closedSC() openedWave() closedWave() "
            "bufferSizeChanged(uint)",
            ""},
        {"LineOutManagerAbstract", &LineOutManagerAbstract::staticMetaObject, "", ""},
        {"VacAbstract", &VacAbstract::staticMetaObject, "opened() closed() bufferSizeChanged(uint)",
            ""},
        {"VacManagerAbstract", &VacManagerAbstract::staticMetaObject, "", ""},
        {"RadioNotchFilterControlAbstract", &RadioNotchFilterControlAbstract::staticMetaObject,
            "paramChanged(size_t,size_t,bool,double,double) enableFiltersChanged(size_t,bool)", ""},
        {"AudioServerAbstract", &AudioServerAbstract::staticMetaObject, "", ""},
        {"IqServerAbstract", &IqServerAbstract::staticMetaObject, "", ""},
        {"CwCoreAbstract", &CwCoreAbstract::staticMetaObject, "",
            "dash(bool) dot(bool) key(bool) setCwParam(SDR::CwParam)"},
        {"CwCoreManagerAbstract", &CwCoreManagerAbstract::staticMetaObject, "", ""},
        {"SignalAnalyzerAbstract", &SignalAnalyzerAbstract::staticMetaObject,
            "sourceChanged(SignalAnalyzerAbstract::SpectrumSource) txSampleRateChanged(double) "
            "txSpectrumReadyRead() txSignalReadyRead() txFftSizeChanged(int)",
            ""},
        {"AntennaSwitcherAbstract", &AntennaSwitcherAbstract::staticMetaObject,
            "rxHfChanged(int) rxVhfChanged(int) txVhfChanged(int)", ""},
        {"CatAbstract", &CatAbstract::staticMetaObject, "sCommand(QVariant)",
            "setCommand(QVariant) setChannels(uint)"},
        {"VelkorAbstract", &VelkorAbstract::staticMetaObject, "sCommand(QVariant)",
            "setCommand(QVariant) setChannels(uint)"},
        {"TrafficExchangeAbstract", &TrafficExchangeAbstract::staticMetaObject, "", ""},
    };
    // Signals and slots are compared separately, so a mismatch in one list doesn't hide the other,
    // and EXPECT lets the remaining interfaces be checked.
    for (const auto& c : cases) {
        EXPECT_STREQ(c.meta->className(), c.name);
        EXPECT_EQ(signatures(*c.meta, QMetaMethod::Signal), words(c.signalList)) << c.name;
        EXPECT_EQ(signatures(*c.meta, QMetaMethod::Slot), words(c.slotList)) << c.name;
    }
    // The stream servers are threads whose interface adds nothing to the meta-object.
    EXPECT_EQ(AudioServerAbstract::staticMetaObject.superClass(), &QThread::staticMetaObject);
    EXPECT_EQ(IqServerAbstract::staticMetaObject.superClass(), &QThread::staticMetaObject);
    // Finds the enum and its key by text, as code that knows the class through its meta-object
    // does. keyToValue gives -1 for an unknown key, so a renamed AfterModulator can't pass for 1.
    EXPECT_EQ(SignalAnalyzerAbstract::staticMetaObject.enumerator(
                  SignalAnalyzerAbstract::staticMetaObject.indexOfEnumerator("SpectrumSource"))
                  .keyToValue("AfterModulator"),
        1);
}
