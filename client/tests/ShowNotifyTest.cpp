/*
 * Checks that ShowNotify hands each notice's text and milliseconds to the handler installed with
 * SetShowNotifyHandler, and that LastNotice keeps the latest notice whether or not a handler is
 * set. The handler is global state, so each test stores the handler it replaced and puts it back
 * at the end.
 */
#include "client/app/ShowNotify.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(ShowNotifyTest, GoesThroughTheInstalledHandler)
{
    std::vector<std::pair<std::string, int>> shown;
    TShowNotifyHandler old = SetShowNotifyHandler(
        [&](const std::string& text, int ms) { shown.emplace_back(text, ms); });

    ShowNotify("DisConnected!", 2000);
    ShowNotify("해당 기보가 없습니다.", 1500);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::pair<std::string, int>{"DisConnected!", 2000}));
    EXPECT_EQ(shown[1], (std::pair<std::string, int>{"해당 기보가 없습니다.", 1500}));
    EXPECT_EQ(LastNotice().Text, "해당 기보가 없습니다.");
    EXPECT_EQ(LastNotice().Milliseconds, 1500);

    SetShowNotifyHandler(std::move(old));
}

TEST(ShowNotifyTest, WithoutAHandlerTheNoticeIsOnlyRemembered)
{
    // With a null handler, ShowNotify still updates LastNotice.
    TShowNotifyHandler old = SetShowNotifyHandler(nullptr);
    ShowNotify("The livecast is not in service now.", 3000);
    EXPECT_EQ(LastNotice().Text, "The livecast is not in service now.");
    EXPECT_EQ(LastNotice().Milliseconds, 3000);
    SetShowNotifyHandler(std::move(old));
}

TEST(ShowNotifyTest, AHandlerMayReplaceItselfWhileShowing)
{
    int first = 0;
    int second = 0;
    TShowNotifyHandler old = SetShowNotifyHandler([&](const std::string&, int) {
        ++first;
        // This swap happens inside the first call, so "b" reaches only the new handler and each
        // counter ends at 1.
        SetShowNotifyHandler([&](const std::string&, int) { ++second; });
    });
    ShowNotify("a", 1500);
    ShowNotify("b", 1500);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    SetShowNotifyHandler(std::move(old));
}

}  // namespace
