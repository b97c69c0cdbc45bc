// The main of every test program: GoogleTest's, with a runtime folder of the run's own for
// the sockets and locks of the code under test, so that no test meets a client the user
// runs, nor leaves anything in the shared temporary folder. A run that cannot make that
// folder says why and runs its tests all the same: those that need a scratch folder fail
// with the reason, and the runtime folder's fallback, in the same unusable temporary
// folder, makes nothing elsewhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "platform/sys/tests/ScratchFolder.h"

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    std::optional<TScratchFolder> runtime;
    try {
        runtime.emplace("kestrun-tests-run");  // mode 700, as a runtime folder must be
        ::setenv("XDG_RUNTIME_DIR", runtime->Path().c_str(), 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no runtime folder for the tests: %s\n", e.what());
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    return RUN_ALL_TESTS();
}
