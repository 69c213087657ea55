/*
 * Turns a Qt key event into the X keysym a VNC key event carries, 0 meaning nothing to send.
 * keysym() tries the keys without text first, then the event's text, then the Qt key code of a
 * printable ASCII key.
 */
#include "KeyMapper.h"

#include <QKeyEvent>

#include <rfb/keysym.h>

#include <iterator>

namespace {

struct KeyPair
{
    int key;
    uint32_t keysym;
};

// Searched in order by keysymOfKey(). Space is listed so it maps to a keysym even when an event
// carries no text.
constexpr KeyPair specialKeys[] = {
    {Qt::Key_Escape, XK_Escape}, {Qt::Key_Tab, XK_Tab}, {Qt::Key_Backtab, XK_ISO_Left_Tab},
    {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert}, {Qt::Key_Delete, XK_Delete}, {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print}, {Qt::Key_SysReq, XK_Sys_Req}, {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End}, {Qt::Key_Left, XK_Left}, {Qt::Key_Up, XK_Up}, {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down}, {Qt::Key_PageUp, XK_Page_Up}, {Qt::Key_PageDown, XK_Page_Down},
    {Qt::Key_Shift, XK_Shift_L}, {Qt::Key_Control, XK_Control_L}, {Qt::Key_Meta, XK_Super_L},
    {Qt::Key_Alt, XK_Alt_L}, {Qt::Key_AltGr, XK_ISO_Level3_Shift}, {Qt::Key_CapsLock, XK_Caps_Lock},
    {Qt::Key_NumLock, XK_Num_Lock}, {Qt::Key_ScrollLock, XK_Scroll_Lock}, {Qt::Key_Menu, XK_Menu},
    {Qt::Key_Space, XK_space},
};

} // namespace

uint32_t KeyMapper::keysymOfKey(int qtKey)
{
    // F-keys are contiguous in both Qt and X, so Key_F5 gives XK_F1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return uint32_t(XK_F1 + (qtKey - Qt::Key_F1));
    for (const KeyPair &pair : specialKeys)
        if (pair.key == qtKey)
            return pair.keysym;
    return 0;
}

uint32_t KeyMapper::keysymOfText(char32_t ucs)
{
    // Control characters and DEL have no keysym of their own here and give 0.
    if (ucs < 0x20 || ucs == 0x7f)
        return 0;
    // Latin-1 characters are their own keysyms; the rest of Unicode sits at 0x01000000.
    if (ucs < 0x100)
        return uint32_t(ucs);
    // Example: U+20AC gives 0x010020AC.
    return 0x01000000u | uint32_t(ucs);
}

uint32_t KeyMapper::keysym(const QKeyEvent *event)
{
    if (const uint32_t special = keysymOfKey(event->key()))
        return special;
    const QString text = event->text();
    if (!text.isEmpty()) {
        // Only the first code point of the text is sent.
        const char32_t ucs = text.toUcs4().value(0);
        // With Control held the text is a control character: send the letter itself.
        if (ucs >= 0x20)
            return keysymOfText(ucs);
    }
    const int key = event->key();
    // Reached when the text is empty or a control character. Qt's codes for this range equal their
    // ASCII characters, and Key_A..Key_Z are the capitals: Ctrl+C arrives as Key_C (0x43) and,
    // without Shift, is sent as 'c' (0x63).
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        const bool shifted = event->modifiers() & Qt::ShiftModifier;
        const char32_t ucs = (key >= Qt::Key_A && key <= Qt::Key_Z && !shifted) ? char32_t(key + 32) : char32_t(key);
        return keysymOfText(ucs);
    }
    return 0;
}
