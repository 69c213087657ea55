#pragma once

#include "ActiveWindowReader.h"
#include "DesktopApps.h"

#include <QSocketNotifier>

#include <map>
#include <memory>

struct wl_array;
struct wl_display;
struct wl_proxy;
struct wl_registry;

// Follows the active toplevel of a Wayland compositor that offers wlroots' foreign toplevel
// management (sway and other wlroots-based compositors): every toplevel's title, app_id and
// state, applied at each "done". The application's name and program come from the .desktop
// file that matches the app_id; the protocol gives no process. Events come on the display's
// descriptor: nothing is polled.
class WlrActiveToplevel : public ActiveWindowReader
{
    Q_OBJECT

public:
    // display: empty for $WAYLAND_DISPLAY; a name in $XDG_RUNTIME_DIR or an absolute path.
    explicit WlrActiveToplevel(const QString &display = {}, QObject *parent = nullptr);
    ~WlrActiveToplevel() override;

    // False when there is no compositor or it does not offer the protocol.
    bool isValid() const override { return m_manager != nullptr; }

private:
    struct Toplevel
    {
        quint32 id{0};
        QString title, appId;
        bool activated{false};
        QString pendingTitle, pendingAppId;
        bool pendingActivated{false};
    };

    static void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    static void onGlobalRemove(void *data, wl_registry *registry, uint32_t name);
    static void onToplevel(void *data, wl_proxy *manager, wl_proxy *handle);
    static void onFinished(void *data, wl_proxy *manager);
    static void onTitle(void *data, wl_proxy *handle, const char *title);
    static void onAppId(void *data, wl_proxy *handle, const char *appId);
    static void onOutput(void *data, wl_proxy *handle, wl_proxy *output);
    static void onState(void *data, wl_proxy *handle, wl_array *state);
    static void onDone(void *data, wl_proxy *handle);
    static void onClosed(void *data, wl_proxy *handle);
    static void onParent(void *data, wl_proxy *handle, wl_proxy *parent);

    Toplevel *toplevel(wl_proxy *handle);
    void dispatch();
    bool flush();
    void lose();
    void publish();
    void release();

    wl_display *m_display{nullptr};
    wl_registry *m_registry{nullptr};
    wl_proxy *m_manager{nullptr};
    uint32_t m_managerName{0};
    uint32_t m_managerVersion{0};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<wl_proxy *, Toplevel> m_toplevels;
    quint32 m_nextId{1};
    DesktopApps m_apps;
};
