# The X11 reader against an Xvfb display of the test's own.
add_executable(tst_X11ActiveWindow ${CMAKE_CURRENT_SOURCE_DIR}/tst_X11ActiveWindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/XvfbDisplay.cpp ${CMAKE_CURRENT_SOURCE_DIR}/XvfbDisplay.h)
set_target_properties(tst_X11ActiveWindow PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(tst_X11ActiveWindow PRIVATE palvorin_agentx11 Qt6::Test)
add_test(NAME agent/tst_X11ActiveWindow COMMAND tst_X11ActiveWindow)
set_tests_properties(agent/tst_X11ActiveWindow PROPERTIES TIMEOUT ${PALVORIN_TEST_TIMEOUT} LABELS agent)

palvorin_agent_test(tst_SessionHelper palvorin_agentsession)
