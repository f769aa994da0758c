// Prints what BiQuadFilter designs and measures, for the check against an outside tool: each
// input line "type fc q gainDb f1 f2 ..." (frequencies normalised) gives one output line
// "b0 b1 b2 a1 a2 m1 m2 ..." (magnitudes in dB).
#include "TxCurves.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        int type = 0;
        double fc = 0, q = 0, gain = 0;
        if (!(in >> type >> fc >> q >> gain))
            continue;
        BiQuadFilter f;
        f.design(type, fc, q, gain);
        std::printf("%.17g %.17g %.17g %.17g %.17g", f.b0, f.b1, f.b2, f.a1, f.a2);
        double x = 0;
        while (in >> x)
            std::printf(" %.17g", f.magnitudeDb(x));
        std::printf("\n");
    }
    return 0;
}
