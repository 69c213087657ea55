#pragma once

#include <wayland-client-core.h>

#include <cstdint>

// The client side of wlroots' foreign toplevel management protocol (version 3): the interface
// tables that libwayland needs to send its requests and read its events, and the few calls
// this agent makes. Debian ships no description of the protocol to generate them from, so
// they are written here by hand; the order of requests and events is their opcode.
namespace WlrToplevelProtocol {

extern const wl_interface managerInterface;   // zwlr_foreign_toplevel_manager_v1
extern const wl_interface handleInterface;    // zwlr_foreign_toplevel_handle_v1

inline constexpr std::uint32_t kVersion = 3;

// zwlr_foreign_toplevel_manager_v1 events, in opcode order.
struct ManagerListener
{
    void (*toplevel)(void *data, wl_proxy *manager, wl_proxy *handle);
    void (*finished)(void *data, wl_proxy *manager);
};

// zwlr_foreign_toplevel_handle_v1 events, in opcode order.
struct HandleListener
{
    void (*title)(void *data, wl_proxy *handle, const char *title);
    void (*appId)(void *data, wl_proxy *handle, const char *appId);
    void (*outputEnter)(void *data, wl_proxy *handle, wl_proxy *output);
    void (*outputLeave)(void *data, wl_proxy *handle, wl_proxy *output);
    void (*state)(void *data, wl_proxy *handle, wl_array *state);
    void (*done)(void *data, wl_proxy *handle);
    void (*closed)(void *data, wl_proxy *handle);
    void (*parent)(void *data, wl_proxy *handle, wl_proxy *parent);   // since version 3
};

// Values of the handle's state array.
enum class State : std::uint32_t { Maximized = 0, Minimized = 1, Activated = 2, Fullscreen = 3 };

// The handle's destroy request, which also frees the proxy.
void destroyHandle(wl_proxy *handle);

} // namespace WlrToplevelProtocol
