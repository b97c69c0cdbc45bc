#pragma once
// Golden record files of the record tests (client/tests/golden/records/): reading them,
// and comparing with them; KESTRUN_UPDATE_GOLDEN=1 writes them instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// name below the golden records folder, such as "own/even.SGF".
inline std::string RecordGoldenPath(const std::string& name)
{
    return std::string(KESTRUN_SOURCE_DIR) + "/client/tests/golden/records/" + name;
}

inline void ExpectRecordGolden(const std::string& name, const std::string& bytes)
{
    const std::string path = RecordGoldenPath(name);
    if (const char* update = std::getenv("KESTRUN_UPDATE_GOLDEN");
        update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    EXPECT_EQ(ReadBytes(path), bytes) << name;
}
