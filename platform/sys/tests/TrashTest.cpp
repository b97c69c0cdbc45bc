#include "platform/sys/Shell.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class TrashTest : public ::testing::Test {
protected:
    TempHome home;
    std::string dir = home.Root() + "/work";
    void SetUp() override { fs::create_directories(dir); }
    std::string P(const std::string& name) const { return dir + "/" + name; }
};

TEST_F(TrashTest, DeleteGoesToTheHomeTrash)
{
    Spit(P("game 1.sgf"), "(;GM[1])");
    Spit(P("other/game 1.sgf"), "(;GM[1]C[2])");
    ASSERT_TRUE(ShellFileOperation(FO_DELETE, {P("game 1.sgf")}, "").Ok);
    ASSERT_TRUE(ShellFileOperation(FO_DELETE, {P("other/game 1.sgf")}, "").Ok);
    EXPECT_FALSE(fs::exists(P("game 1.sgf")));
    const std::string trash = home.Home() + "/.local/share/Trash";
    EXPECT_EQ(Slurp(trash + "/files/game 1.sgf"), "(;GM[1])");
    EXPECT_EQ(Slurp(trash + "/files/game 1.sgf.2"), "(;GM[1]C[2])");
    const std::string info = Slurp(trash + "/info/game 1.sgf.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + dir + "/game%201.sgf\nDeletionDate=", 0), 0u)
        << info;
    EXPECT_EQ(info.size(),
        std::string("[Trash Info]\nPath=" + dir + "/game%201.sgf\nDeletionDate=").size() + 20);
    EXPECT_NE(Slurp(trash + "/info/game 1.sgf.2.trashinfo").find("/other/game%201.sgf"),
        std::string::npos);
}

}  // namespace
