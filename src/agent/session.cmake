# X11 active window reader (headless, xcb) and the session helper program.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-ewmh xcb-icccm)
file(GLOB AGENT_X11_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.h)
add_library(palvorin_agentx11 STATIC ${AGENT_X11_SOURCES})
target_include_directories(palvorin_agentx11 PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/x11)
target_link_libraries(palvorin_agentx11 PUBLIC Qt6::Core PkgConfig::XCB)

# Wayland active toplevel reader (headless, libwayland-client), for compositors that offer
# wlroots' foreign toplevel management. It shares ActiveWindow and DesktopApps with the X11 one.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
file(GLOB AGENT_WAYLAND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wayland/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/wayland/*.h)
add_library(palvorin_agentwayland STATIC ${AGENT_WAYLAND_SOURCES})
target_include_directories(palvorin_agentwayland PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/wayland)
target_link_libraries(palvorin_agentwayland PUBLIC palvorin_agentx11 Qt6::Core PkgConfig::WAYLAND_CLIENT)

# The helper's connection to the service and its chat window, as a library for the tests.
file(GLOB AGENT_SESSION_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/session/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/session/*.h)
list(FILTER AGENT_SESSION_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(palvorin_agentsession STATIC ${AGENT_SESSION_SOURCES})
target_include_directories(palvorin_agentsession PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/session)
target_link_libraries(palvorin_agentsession PUBLIC palvorin_agentcore Qt6::Widgets Qt6::Network)

add_executable(palvorin-agent-session ${CMAKE_CURRENT_SOURCE_DIR}/session/main.cpp)
target_link_libraries(palvorin-agent-session PRIVATE palvorin_agentsession palvorin_agentx11 palvorin_agentwayland)
