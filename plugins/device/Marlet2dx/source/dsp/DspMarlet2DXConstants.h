#pragma once

// The numbers the DSP host's source files share: the transmit rate, the blocks muted at start, the
// ring and mix buffer sizes, and the modulation numbers the host compares against.

constexpr double kTxRate = 39062.5;
constexpr int kStartMuteBlocks = 17;
constexpr int kRxAudioRing = 4096;
constexpr int kIqRing = 16384;
constexpr int kMixBuffer = 16384;
constexpr int kLsb = 3, kUsb = 4, kCw = 5, kNfm = 6, kDigl = 7, kDigu = 8;
