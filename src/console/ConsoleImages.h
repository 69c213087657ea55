#pragma once

#include "ImageList.h"

#include <QPixmap>
#include <array>

class IniDocument;

// The console's picture lists, filled once at window creation from the pictures shipped
// with the program (see data/icon/console/README.md), and the eleven status icons of the
// supervision grid.
class ConsoleImages
{
public:
    static constexpr int kIconosEstado = 11;

    ConsoleImages();

    ImageList Acciones{{16, 16}};             // action items
    ImageList AccionesMenu{{16, 16}};         // loaded, not used
    ImageList AccionesMenuDes{{16, 16}};      // loaded, not used
    ImageList Contenido{{32, 32}};            // workstation list
    ImageList Menu{{16, 16}};                 // main menu
    ImageList MenuDisabled{{16, 16}};         // main menu, disabled items
    ImageList Panel{{24, 24}};                // navigation pane, large buttons
    ImageList PanelSmall{{16, 16}};           // group trees, navigation pane small buttons
    ImageList StringGrid{{16, 16}};           // default status icons
    ImageList AccionesFlechas0{{16, 16}};     // collapse arrows of the action bars
    ImageList AccionesFlechas1{{16, 16}};     // sort marks: 0 ascending, 1 descending (grid)

    // Status icons 0..10: "Icon" + n of section JvContenidoStringGrid is "file,number";
    // a file that gives no picture falls back to picture n + 4 of StringGrid.
    void CargarIconosEstado(const IniDocument &config);
    QPixmap iconoEstado(int n) const;

    // The small picture number `numero` of an icon file (relative paths hang from the
    // program folder); null when the file gives none.
    static QPixmap iconoDeFichero(const QString &fichero, int numero);

private:
    std::array<QPixmap, kIconosEstado> m_iconosEstado;
};
