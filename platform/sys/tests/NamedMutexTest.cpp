/*
 * Tests a named single-instance marker whose file lives under XDG_RUNTIME_DIR, pointed here at a
 * temporary root. A name counts as taken while any holder is alive, in this process or another,
 * and is free again once every holder is gone.
 */
#include "platform/sys/NamedMutex.h"

#include "TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(NamedMutex, SecondInstanceIsDetectedWhileAnyHolderLives)
{
    TempHome home;
    home.Set("XDG_RUNTIME_DIR", home.Root());
    {
        TNamedMutex first("KESTRUN");
        ASSERT_TRUE(first.Valid());
        EXPECT_FALSE(first.AlreadyExisted());
        struct stat st { };
        ASSERT_EQ(stat(first.Path().c_str(), &st), 0);
        // The marker file may be read and written by its owner only.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        auto second = std::make_unique<TNamedMutex>("KESTRUN");
        EXPECT_TRUE(second->AlreadyExisted());
        TNamedMutex other("VESKSETUP");
        EXPECT_FALSE(other.AlreadyExisted());
        // Held by the second only: still there for a third.
        {
            TNamedMutex third("KESTRUN");
            EXPECT_TRUE(third.AlreadyExisted());
        }
        // A holder in another process counts as well.
        const pid_t child = fork();
        // The child reports through its exit status, with 0 meaning it saw the name taken. _exit
        // skips the atexit handlers inherited from the parent.
        if (child == 0) _exit(TNamedMutex("KESTRUN").AlreadyExisted() ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every holder was destroyed at the closing brace, so the name is free again.
    TNamedMutex again("KESTRUN");
    EXPECT_FALSE(again.AlreadyExisted());
}

TEST(NamedMutex, NamesAreMadeSafe)
{
    TempHome home;
    home.Set("XDG_RUNTIME_DIR", home.Root());
    // Separators and dots in the name are neutralised, so the file lands directly in the runtime
    // folder under the fixed prefix.
    TNamedMutex m("../../etc/KESTRUN.EXE");
    ASSERT_TRUE(m.Valid());
    EXPECT_EQ(m.Path().rfind(home.Root() + "/kestrun-mutex-", 0), 0u) << m.Path();
    EXPECT_EQ(m.Path().find('/', home.Root().size() + 1), std::string::npos) << m.Path();
}

}  // namespace
