#pragma once

#include <QString>

namespace vtr::test {

// The folder picture tests keep their PNGs in, made when missing: $VTR_PICTURES_DIR, or else
// tests/pictures of the build tree.
QString picturesDir();

} // namespace vtr::test
