# The console: its window code in a static library (the window tests link it too) and the
# executable, main.cpp alone, staged into the program folder.
file(GLOB CONSOLE_WINDOW_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
list(REMOVE_ITEM CONSOLE_WINDOW_SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
add_library(palvorin_console STATIC ${CONSOLE_WINDOW_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/console_icons.qrc)
target_include_directories(palvorin_console PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(palvorin_console PUBLIC palvorin_agentlink palvorin_conversations palvorin_common)

add_executable(palvorin ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(palvorin PRIVATE palvorin_console)
add_dependencies(palvorin stage_data)
