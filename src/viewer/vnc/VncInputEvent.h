#pragma once

#include <cstdint>

// One keyboard or pointer event waiting for the connection thread to send it.
struct VncInputEvent
{
    enum class Kind { Key, Pointer };

    Kind kind{Kind::Pointer};
    uint32_t keysym{0};     // X keysym (Key)
    bool down{false};       // Key
    int x{0};               // remote screen coordinates (Pointer)
    int y{0};
    int buttonMask{0};      // bit 0 left, 1 middle, 2 right, 3/4 wheel up/down
};
