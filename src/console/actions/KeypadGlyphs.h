#pragma once

#include <QIcon>
#include <QString>

// The pictures of the choice dialog's keypad keys, drawn in code: confirm (a return arrow),
// escape (a cross), back to the start (a left arrow) and delete (a backspace tag).
namespace KeypadGlyphs {

QIcon glyph(const QString &keyName);   // "T_Intro", "T_esc", "T_atras", "T_supr"; else null

} // namespace KeypadGlyphs
