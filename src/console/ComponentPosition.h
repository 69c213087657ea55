#pragma once

#include <QString>

class IniDocument;

// One layout section of config.ini (the main window, a panel or the conversation queue):
// the eight keys written for every saved component, with their read defaults.
struct ComponentPosition
{
    enum Flag : unsigned {
        Visible = 1u << 0,
        Left = 1u << 1,
        Top = 1u << 2,
        Width = 1u << 3,
        Height = 1u << 4,
        UndockWidth = 1u << 5,
        UndockHeight = 1u << 6,
        Floating = 1u << 7,
        All = 0xFFu,
    };

    bool visible{true};
    int left{0};
    int top{0};
    int width{100};
    int height{100};
    int undockWidth{100};
    int undockHeight{100};
    bool floating{false};

    static ComponentPosition leer(const IniDocument &config, const QString &seccion);
    void guardar(IniDocument &config, const QString &seccion) const;
};
