// The voice message's WAV file, read back for playback: header check, peak scan and blocks.
#include "FuzzEnv.h"
#include "voiceRecorder.h"

#include <QDir>

#include <vector>

static QString g_path;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv);
    QDir().mkpath(vtr::fuzz::configDir() + QStringLiteral("/voice"));
    g_path = voiceRecorder(0).fileName();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vtr::fuzz::writeFile(g_path, vtr::fuzz::bytes(data, size));
    voiceRecorder recorder(0);
    const bool played = recorder.startPlay(true);
    FUZZ_CHECK(played == recorder.playing());
    if (!played) {
        FUZZ_CHECK(!recorder.active());
        return 0;
    }
    // The blocks the DSP host asks for: the file's frames, then silence once it ends.
    std::vector<COMPLEX> block(512);
    const std::size_t frames = size > 44 ? (size - 44) / 16 : 0;
    for (std::size_t done = 0; recorder.active(); done += block.size()) {
        FUZZ_CHECK(done <= frames + block.size());
        recorder.process(block.data(), unsigned(block.size()));
    }
    FUZZ_CHECK(!recorder.playing());
    recorder.stop();
    vtr::fuzz::settle();
    return 0;
}
