# The X11 reader against an Xvfb display of the test's own.
add_executable(tst_X11ActiveWindow ${CMAKE_CURRENT_SOURCE_DIR}/tst_X11ActiveWindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/XvfbDisplay.cpp ${CMAKE_CURRENT_SOURCE_DIR}/XvfbDisplay.h)
set_target_properties(tst_X11ActiveWindow PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(tst_X11ActiveWindow PRIVATE palvorin_agentx11 Qt6::Test)
add_test(NAME agent/tst_X11ActiveWindow COMMAND tst_X11ActiveWindow)
set_tests_properties(agent/tst_X11ActiveWindow PROPERTIES TIMEOUT ${PALVORIN_TEST_TIMEOUT} LABELS agent)

palvorin_agent_test(tst_SessionHelper palvorin_agentsession)

# The Wayland reader against a headless sway of the test's own, with client windows of its own.
pkg_check_modules(TEST_WAYLAND_SERVER REQUIRED IMPORTED_TARGET wayland-server)
add_executable(palvorin-test-wayland-window ${CMAKE_CURRENT_SOURCE_DIR}/WaylandTestWindow.cpp)
set_target_properties(palvorin-test-wayland-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(palvorin-test-wayland-window PRIVATE Qt6::Gui)
add_executable(tst_WlrActiveToplevel ${CMAKE_CURRENT_SOURCE_DIR}/tst_WlrActiveToplevel.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/SwayCompositor.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SwayCompositor.h)
set_target_properties(tst_WlrActiveToplevel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(tst_WlrActiveToplevel PRIVATE palvorin_agentwayland PkgConfig::TEST_WAYLAND_SERVER Qt6::Test)
target_compile_definitions(tst_WlrActiveToplevel PRIVATE WAYLAND_TEST_WINDOW="$<TARGET_FILE:palvorin-test-wayland-window>")
add_dependencies(tst_WlrActiveToplevel palvorin-test-wayland-window)
add_test(NAME agent/tst_WlrActiveToplevel COMMAND tst_WlrActiveToplevel)
set_tests_properties(agent/tst_WlrActiveToplevel PROPERTIES TIMEOUT ${PALVORIN_TEST_TIMEOUT} LABELS agent)
