# cmake -DPROGRAM=<binary> -DLINKS=<targets> -P LinksNoWidgets.cmake
# Fails when the targets the export library links (LINKS, from LinkClosure.cmake) hold Qt
# Widgets, Qt PrintSupport (which links Widgets) or a library with windows of ours, when the
# program loads Widgets or PrintSupport, or when it does not run without a display.
if(NOT LINKS MATCHES "palvorin_reports_core")
    message(FATAL_ERROR "The export's link list is incomplete; the check would prove nothing: ${LINKS}")
endif()
foreach(link IN LISTS LINKS)
    if(link MATCHES "(^|::)(Widgets|PrintSupport)$" OR link MATCHES "^palvorin_(common|reportpreview|reports)$")
        message(FATAL_ERROR "The export library links ${link}; it may link only the reports core and the renderer:\n${LINKS}")
    endif()
endforeach()

execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd ${PROGRAM} failed (${result}): ${errors}")
endif()
if(NOT libraries MATCHES "libQt6Core")
    message(FATAL_ERROR "ldd ${PROGRAM} lists no Qt library; the check would prove nothing:\n${libraries}")
endif()
foreach(forbidden libQt6Widgets libQt6PrintSupport)
    if(libraries MATCHES "${forbidden}")
        message(FATAL_ERROR "${PROGRAM} links ${forbidden}; the export must link only the reports core and the renderer:\n${libraries}")
    endif()
endforeach()

set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
set(ENV{QT_QPA_PLATFORM} "")
execute_process(COMMAND ${PROGRAM} export --help OUTPUT_VARIABLE usage RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT usage MATCHES "--format")
    message(FATAL_ERROR "${PROGRAM} export --help ended with ${result}:\n${usage}")
endif()
message(STATUS "${PROGRAM} links no Qt Widgets")
