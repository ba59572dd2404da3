#pragma once
// Data set bytes deflated as the deflated transfer syntax carries them, by
// DCMTK's own output filter.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace importtest {

inline std::string Deflated(const std::string& plain) {
    std::vector<char> buffer(plain.size() + 4096);
    DcmOutputBufferStream stream(buffer.data(), offile_off_t(buffer.size()));
    EXPECT_TRUE(stream.installCompressionFilter(ESC_zlib).good());
    EXPECT_EQ(stream.write(plain.data(), offile_off_t(plain.size())), offile_off_t(plain.size()));
    // The filter hands on what it deflated as the buffer is emptied.
    std::string deflated;
    do {
        stream.flush();
        void* bytes = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(bytes, length);
        deflated.append(static_cast<const char*>(bytes), std::size_t(length));
    } while (!stream.isFlushed());
    // A fragment has an even length; the padding follows the deflated stream's end.
    if (deflated.size() % 2) deflated += '\0';
    return deflated;
}

}  // namespace importtest
