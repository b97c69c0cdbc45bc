// A file whose read fails partway is never taken for a shorter file: what is loaded from
// it may be saved over it later.

#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"
#include "platform/sys/testing/InjectedFaults.h"

#include "platform/sys/tests/ScratchFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(StreamReadFaults, AReadThatFailsPartwayIsNeverTheEnd)
{
    const TScratchFolder folder("kestrun-streams");
    const std::string file = folder.Path() + "/lines.txt";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 3000; ++i) out << "line " << i << "\r\n";
    }
    TStringList list;
    {
        faults::TScope scope;
        faults::FailReadsFrom(file, 8192);
        EXPECT_THROW(list.LoadFromFile(file), EReadError);
        TFileStream stream(file, fmOpenRead);
        EXPECT_THROW(stream.ReadRemaining(), EReadError);
        EXPECT_GE(faults::Dealt(), 2);
    }
    list.LoadFromFile(file);
    EXPECT_EQ(list.Count(), 3000);
}

}  // namespace
