#pragma once

#include "GridRowPainter.h"

class WindowLanguage;

// The supervision grid's drawn labels in the main window's language.
class GridLabels
{
public:
    static GridRowPainter::Etiquetas of(const WindowLanguage &language);
};
