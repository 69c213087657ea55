#include "WlrToplevelProtocol.h"

#include <wayland-client-protocol.h>

#include <iterator>

namespace WlrToplevelProtocol {

namespace {

// Opcodes of the handle's requests.
constexpr std::uint32_t kHandleDestroy = 7;

// Argument types of each message: the interface of every object or new_id argument, nullptr
// for the others (libwayland takes them as non-const arrays). Signatures: "s" string,
// "o" object, "?o" nullable object, "n" new_id, "a" array, "i" int; a leading number is the
// version that brought the message.
const wl_interface *noTypes[] = {nullptr};
const wl_interface *handleType[] = {&handleInterface};
const wl_interface *seatType[] = {&wl_seat_interface};
const wl_interface *outputType[] = {&wl_output_interface};
const wl_interface *rectangleTypes[] = {&wl_surface_interface, nullptr, nullptr, nullptr, nullptr};

const wl_message managerRequests[] = {
    {"stop", "", noTypes},
};

const wl_message managerEvents[] = {
    {"toplevel", "n", handleType},
    {"finished", "", noTypes},
};

const wl_message handleRequests[] = {
    {"set_maximized", "", noTypes},
    {"unset_maximized", "", noTypes},
    {"set_minimized", "", noTypes},
    {"unset_minimized", "", noTypes},
    {"activate", "o", seatType},
    {"close", "", noTypes},
    {"set_rectangle", "oiiii", rectangleTypes},
    {"destroy", "", noTypes},
    {"set_fullscreen", "2?o", outputType},
    {"unset_fullscreen", "2", noTypes},
};

const wl_message handleEvents[] = {
    {"title", "s", noTypes},
    {"app_id", "s", noTypes},
    {"output_enter", "o", outputType},
    {"output_leave", "o", outputType},
    {"state", "a", noTypes},
    {"done", "", noTypes},
    {"closed", "", noTypes},
    {"parent", "3?o", handleType},
};

} // namespace

const wl_interface managerInterface = {
    "zwlr_foreign_toplevel_manager_v1", int(kVersion),
    int(std::size(managerRequests)), managerRequests,
    int(std::size(managerEvents)), managerEvents,
};

const wl_interface handleInterface = {
    "zwlr_foreign_toplevel_handle_v1", int(kVersion),
    int(std::size(handleRequests)), handleRequests,
    int(std::size(handleEvents)), handleEvents,
};

void destroyHandle(wl_proxy *handle)
{
    wl_proxy_marshal_flags(handle, kHandleDestroy, nullptr, wl_proxy_get_version(handle), WL_MARSHAL_FLAG_DESTROY);
}

} // namespace WlrToplevelProtocol
