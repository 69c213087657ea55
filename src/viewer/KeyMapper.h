#pragma once

#include <cstdint>

class QKeyEvent;

// The X keysym a VNC server expects for a key the supervisor pressed (0: none).
class KeyMapper
{
public:
    static uint32_t keysym(const QKeyEvent *event);
    static uint32_t keysymOfKey(int qtKey);      // keys without text (arrows, F1...)
    static uint32_t keysymOfText(char32_t ucs);  // printable characters
};
