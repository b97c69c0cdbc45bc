#pragma once
// A form on the headless backend (UiFormTest) with a fresh application object of the
// control library, for the label and ticker family's tests that need a form.

#include "controls/VfxApplication.h"
#include "platform/ui/tests/UiTestSupport.h"

struct VfxFormTest : UiFormTest {
    void SetUp() override
    {
        UiFormTest::SetUp();
        VfxResetApplicationForTests();
    }
    void TearDown() override
    {
        UiFormTest::TearDown();
        VfxResetApplicationForTests();
    }
};
