#pragma once

// Hands the Bridge the sound-card output and the VAC and line-out managers, each built at its
// first use. The program's start-up calls it before any plug-in sees the Bridge; harnesses that
// build the program's parts without the start-up call it too.
void handAudioManagersToBridge();
