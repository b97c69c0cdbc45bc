// A picture file whose read fails is no picture: never one padded with zeros.

#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "platform/sys/tests/ScratchFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ReadFileFaults, AFailedReadRaises)
{
    const TScratchFolder folder("kestrun-picture");
    const std::string file = folder.Path() + "/photo.jpg";
    // Fills the file with 5000 'p' bytes, so the closing full read can tell real content from
    // zeros.
    std::ofstream(file, std::ios::binary) << std::string(5000, 'p');
    {
        faults::TScope scope;
        faults::FailReadsFrom(file, 0);
        EXPECT_THROW(ReadFileBytes(file), EReadError);
        // At least one injected fault must have been served, so the throw comes from the failed
        // read.
        EXPECT_GE(faults::Dealt(), 1);
    }
    // With the scope closed no fault remains and the file reads back whole.
    EXPECT_EQ(ReadFileBytes(file), std::vector<uint8_t>(5000, 'p'));
}

}  // namespace
