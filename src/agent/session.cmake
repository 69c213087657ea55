# X11 active window reader (headless, xcb) and the session helper program.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-ewmh xcb-icccm)
file(GLOB AGENT_X11_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x11/*.h)
add_library(palvorin_agentx11 STATIC ${AGENT_X11_SOURCES})
target_include_directories(palvorin_agentx11 PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/x11)
target_link_libraries(palvorin_agentx11 PUBLIC palvorin_agentcore PkgConfig::XCB)
target_compile_options(palvorin_agentx11 PRIVATE ${AGENT_OPTIONS})

file(GLOB AGENT_SESSION_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/session/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/session/*.h)
add_executable(palvorin-agent-session ${AGENT_SESSION_SOURCES})
target_include_directories(palvorin-agent-session PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/session)
target_link_libraries(palvorin-agent-session PRIVATE palvorin_agentx11 Qt6::Widgets)
target_compile_options(palvorin-agent-session PRIVATE ${AGENT_OPTIONS})
