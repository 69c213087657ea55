#pragma once

#include <span>

// The fixed vocabulary of the demo data: names, sites, programs, windows, printers and
// documents of a school computer room. Texts are UTF-8; several carry quotes and accents
// on purpose, so that every program meets them.
class DemoCatalog
{
public:
    struct Group
    {
        const char *name;
        const char *printer;
    };
    struct Domain
    {
        const char *host;
        bool blocked;         // visits are logged as blocked (ESTADO 1)
        const char *download; // a file the site serves, or nullptr
    };
    struct Application
    {
        const char *name;     // LOG_APPS.VERSION / LOG_WINDOWS.VERSION
        const char *path;
        bool allowed;
    };
    struct Window
    {
        int application;      // index into applications()
        const char *title;
    };

    static std::span<const Group> groups();
    static std::span<const char *const> users();
    static std::span<const Domain> domains();      // by popularity, most visited first
    static std::span<const char *const> urlPaths();
    static std::span<const Application> applications(); // by use, most used first
    static std::span<const Window> windows();       // by use, most used first
    static std::span<const char *const> documents();
};
