/*
 * Supplies the named numbers that the VqsGlobalImp constructor copies into every new Global as
 * properties. A value has meaning only within its group: KM_CTRL and SCROLL_ATBOTTOM are both 1.
 * The BR_ values combine one load type in bits 0-2 with one browser in bits 3-5, and
 * browserChoiceOf takes them apart by position, so both places must change together. BR_USELOADER
 * with BR_FIREFOX is 2 + 24 = 26, which splits into index 2 and index 3. The OP_ and EM_ rows use
 * the enumerators themselves and follow any change to them.
 */
#include "vqs/vqsglobal.h"

namespace Omrel::VQS {

// Plain numbers for scripts to pass to component actions and to the global functions.
const VqsGlobalProperty globalProperties[] = {
    {L"KM_CTRL", 1}, {L"KM_SHIFT", 2}, {L"KM_ALT", 4},
    {L"SCROLL_ATBOTTOM", 1}, {L"SCROLL_ATLEFT", 2}, {L"SCROLL_ATRIGHT", 3}, {L"SCROLL_ATTOP", 4},
    {L"SCROLL_LINEDOWN", 5}, {L"SCROLL_LINELEFT", 6}, {L"SCROLL_LINERIGHT", 7}, {L"SCROLL_LINEUP", 8},
    {L"SCROLL_PAGEDOWN", 9}, {L"SCROLL_PAGELEFT", 10}, {L"SCROLL_PAGERIGHT", 11}, {L"SCROLL_PAGEUP", 12},
    {L"SCROLL_THUMBPOSITION", 13}, {L"SCROLL_THUMBTRACK", 14},
    {L"SCROLL_HORIZONTAL", 1}, {L"SCROLL_VERTICAL", 2},
    {L"SCROLL_NEXTMONTH", 1}, {L"SCROLL_NEXTYEAR", 2}, {L"SCROLL_PREVMONTH", 3}, {L"SCROLL_PREVYEAR", 4},
    {L"EVT_MOUSE", 1}, {L"EVT_KEYBOARD", 2},
    {L"KEY_ALT", 18}, {L"KEY_BACKSPACE", 8}, {L"KEY_CAPS_LOCK", 20}, {L"KEY_CTRL", 17}, {L"KEY_DELETE", 46},
    {L"KEY_DOWN", 40}, {L"KEY_END", 35}, {L"KEY_ENTER", 13}, {L"KEY_ESCAPE", 27},
    {L"KEY_F1", 112}, {L"KEY_F2", 113}, {L"KEY_F3", 114}, {L"KEY_F4", 115}, {L"KEY_F5", 116},
    {L"KEY_F6", 117}, {L"KEY_F7", 118}, {L"KEY_F8", 119}, {L"KEY_F9", 120}, {L"KEY_F10", 121},
    {L"KEY_F11", 122}, {L"KEY_F12", 123}, {L"KEY_F13", 124}, {L"KEY_F14", 125}, {L"KEY_F15", 126},
    {L"KEY_HOME", 36}, {L"KEY_INSERT", 45}, {L"KEY_LEFT", 37}, {L"KEY_NUM_LOCK", 144},
    {L"KEY_NUMPAD_0", 96}, {L"KEY_NUMPAD_1", 97}, {L"KEY_NUMPAD_2", 98}, {L"KEY_NUMPAD_3", 99},
    {L"KEY_NUMPAD_4", 100}, {L"KEY_NUMPAD_5", 101}, {L"KEY_NUMPAD_6", 102}, {L"KEY_NUMPAD_7", 103},
    {L"KEY_NUMPAD_8", 104}, {L"KEY_NUMPAD_9", 105},
    {L"KEY_NUMPAD_ADD", 107}, {L"KEY_NUMPAD_DECIMAL", 110}, {L"KEY_NUMPAD_DIVIDE", 111},
    {L"KEY_NUMPAD_ENTER", 108}, {L"KEY_NUMPAD_MULTIPLY", 106}, {L"KEY_NUMPAD_SUBSTRACT", 109},
    {L"KEY_PAGE_DOWN", 34}, {L"KEY_PAGE_UP", 33}, {L"KEY_RIGHT", 39}, {L"KEY_SHIFT", 16}, {L"KEY_SPACE", 32},
    {L"KEY_TAB", 9}, {L"KEY_UP", 38},
    {L"PROCESS_REDIRECT_CONSOLE", 1},
    {L"BR_PROJECT_LOADTYPE", 0}, {L"BR_STANDALONE", 1}, {L"BR_USELOADER", 2}, {L"BR_AIR", 3},
    {L"BR_VANQUILOPTION", 0}, {L"BR_SYSDEFAULT", 8}, {L"BR_IE", 16}, {L"BR_FIREFOX", 24}, {L"BR_CUSTOM", 32},
    {L"OP_ACTION", OP_ACTION}, {L"OP_PROPERTY_ACCESS", OP_PROPERTY_ACCESS}, {L"OP_WAITFOR", OP_WAITFOR},
    {L"EM_NOTHROW", EM_NOTHROW}, {L"EM_THROW_EXCEPTION", EM_THROW_EXCEPTION},
};

// The table has no end marker, so loops over it depend on this count, which follows the array by
// itself.
const int globalPropertyCount = sizeof globalProperties / sizeof globalProperties[0];

// Adding or dropping a row stops the build until this number is changed too.
static_assert(sizeof globalProperties / sizeof globalProperties[0] == 91);

} // namespace Omrel::VQS
