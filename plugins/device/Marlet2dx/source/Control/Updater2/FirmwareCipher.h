#pragma once

#include <QByteArray>

// The block cipher of the radio's boot loader: one 1024-byte block of the image in, the 1024
// bytes the boot loader expects out. The program carries none of its own; whoever has the radio's
// cipher installs it in the updater.
class FirmwareCipher
{
public:
    virtual ~FirmwareCipher() = default;
    // 'index' is the block's number in the image (0 to 447), in the order they are written.
    virtual QByteArray encipher(const QByteArray& block, int index) = 0;
};
