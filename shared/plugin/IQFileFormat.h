#pragma once

#include <QMetaType>

namespace kv::file {

// File layouts of the IQ file writer. The writer class names this type as its own Format.
enum class IQFileFormat : int
{
    Vantrel2 = 0, // the program's own layout
    Wave = 1,     // plain WAVE
    Hdsdr = 2,    // WAVE with an "auxi" chunk
};

} // namespace kv::file

using IQFormat = kv::file::IQFileFormat;

Q_DECLARE_METATYPE(kv::file::IQFileFormat)
