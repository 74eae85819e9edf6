/*
 * Resolves a key to a Win32 code in two stages: first by the character or named key it produces,
 * then by its place on the keyboard. Both stages are searches over constant tables and ranges with
 * no state, and both use 0 to say that nothing matched, which is what sends the lookup from the
 * first stage to the second.
 */
#include "platform/portable/hosts/sdl/sdl_keys.h"

namespace portable::sdl {

namespace {

// The table is searched from the front by key, so several keys may share one code: both Shift keys
// give 0x10, and which side was pressed is lost.
struct KeyPair {
    SDL_Keycode key;
    int virtualKey;
};

// Keys whose virtual-key code is not their own character.
constexpr KeyPair namedKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},       {SDLK_RETURN, 0x0D},    {SDLK_KP_ENTER, 0x0D},
    {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},    {SDLK_LCTRL, 0x11},     {SDLK_RCTRL, 0x11},
    {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},      {SDLK_PAUSE, 0x13},     {SDLK_CAPSLOCK, 0x14},
    {SDLK_ESCAPE, 0x1B},    {SDLK_SPACE, 0x20},     {SDLK_PAGEUP, 0x21},    {SDLK_PAGEDOWN, 0x22},
    {SDLK_END, 0x23},       {SDLK_HOME, 0x24},      {SDLK_LEFT, 0x25},      {SDLK_UP, 0x26},
    {SDLK_RIGHT, 0x27},     {SDLK_DOWN, 0x28},      {SDLK_PRINTSCREEN, 0x2C}, {SDLK_INSERT, 0x2D},
    {SDLK_DELETE, 0x2E},    {SDLK_LGUI, 0x5B},      {SDLK_RGUI, 0x5C},      {SDLK_APPLICATION, 0x5D},
    {SDLK_KP_0, 0x60},      {SDLK_KP_1, 0x61},      {SDLK_KP_2, 0x62},      {SDLK_KP_3, 0x63},
    {SDLK_KP_4, 0x64},      {SDLK_KP_5, 0x65},      {SDLK_KP_6, 0x66},      {SDLK_KP_7, 0x67},
    {SDLK_KP_8, 0x68},      {SDLK_KP_9, 0x69},      {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},
    {SDLK_KP_MINUS, 0x6D},  {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F}, {SDLK_NUMLOCKCLEAR, 0x90},
    {SDLK_SCROLLLOCK, 0x91},
    // Punctuation keys of a US layout (the OEM codes).
    {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB},    {SDLK_COMMA, 0xBC},     {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},    {SDLK_SLASH, 0xBF},     {SDLK_BACKQUOTE, 0xC0}, {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};

// Keyed by place instead of by typed character. 0xE2 appears in this table alone, so it can only
// come from the fallback by position.
struct PositionPair {
    SDL_Scancode position;
    int virtualKey;
};

// The punctuation keys' places on a US keyboard (and the extra key of ISO keyboards).
constexpr PositionPair punctuationPlaces[] = {
    {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB},      {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},     {SDL_SCANCODE_PERIOD, 0xBE},      {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0},     {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC}, {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
};

// Ranges are tested before the table, which therefore holds no letters, digits or F1 to F12.
int virtualKeyOfTyped(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);  // letters: the capital
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    // Relies on SDL numbering F1 to F12 consecutively: F5 gives 0x70 + 4 = 0x74.
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    for (const KeyPair& pair : namedKeys)
        if (pair.key == key) return pair.virtualKey;
    return 0;
}

int virtualKeyOfPlace(SDL_Scancode position) {
    // SDL numbers the letter keys A to Z and the digit row 1 to 0 in order.
    if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z) return 'A' + (position - SDL_SCANCODE_A);
    // SDL places 0 after 9 in the digit row, so 0 needs a test of its own below.
    if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_9) return '1' + (position - SDL_SCANCODE_1);
    if (position == SDL_SCANCODE_0) return '0';
    for (const PositionPair& pair : punctuationPlaces)
        if (pair.position == position) return pair.virtualKey;
    return 0;
}

}  // namespace

// On a French layout the key that types é matches nothing by character, but it sits at
// SDL_SCANCODE_2, so the result is '2'.
int virtualKeyFor(SDL_Keycode key, SDL_Scancode position) {
    const int typed = virtualKeyOfTyped(key);
    return typed != 0 ? typed : virtualKeyOfPlace(position);
}

}  // namespace portable::sdl
