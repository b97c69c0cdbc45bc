// The SDL key translation: the virtual-key codes the program's handlers test for.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/ui/Messages.h"

// Checks SdlKeyToVirtualKey against rows of SDL key code, scan code and the virtual key the
// program's handlers expect.
TEST(SdlKeys, VirtualKeyCodesTable)
{
    struct Case {
        int32_t key;
        int32_t scan;
        uint16_t vk;
    };
    // Letters and digits give their uppercase ASCII code. Key 0x3131 with scan code R still gives
    // 'R', so the scan code decides for non-ASCII keys. Both Enter keys give VK_RETURN, and left
    // and right modifiers share one code. The language keys come from the scan code alone with key
    // 0, and a key with no virtual key expects 0.
    const Case cases[] = {
        {'a', SDL_SCANCODE_A, 'A'},
        {'z', SDL_SCANCODE_Z, 'Z'},
        {'7', SDL_SCANCODE_7, '7'},
        {0x3131, SDL_SCANCODE_R, 'R'},  // a Korean layout's letter: the key's place
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK},
        {SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB},
        {SDLK_UP, SDL_SCANCODE_UP, VK_UP},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE},
        {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
        {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, VK_OEM_1},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
        {0, SDL_SCANCODE_LANG1, VK_HANGUL},
        {0, SDL_SCANCODE_LANG2, VK_HANJA},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0},
    };
    // Key and scan code are streamed into the failure message, so a failing row can be told apart
    // from the others.
    for (const Case& c : cases)
        EXPECT_EQ(SdlKeyToVirtualKey(c.key, c.scan), c.vk) << c.key << " " << c.scan;
}
