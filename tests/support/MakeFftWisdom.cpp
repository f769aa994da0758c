// Plans every FFT size the product plans, through the product's own planning code, and keeps the
// planner's wisdom in the folder given: test processes import it at start, so none of them
// measures a size that this build has measured once already.
#include "DspFft.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    vtr::dsp::prepareFftPlans(folder);
    for (const char* name : {"/fftw3.wisdom", "/fftw3f.wisdom"}) {
        if (!std::filesystem::is_regular_file(folder + name)) {
            std::fprintf(stderr, "%s: no %s written\n", argv[0], (folder + name).c_str());
            return 1;
        }
    }
    return 0;
}
