# Tests of the report engine (templates, pagination, preview window, designer, PDF).
# Works whether included from tests/ or from tests/reports/, and does nothing when the
# reports tests already registered this folder.
if(TARGET palvorin_reportpreview)
    file(GLOB _preview_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/preview/tst_*.cpp)
    if(_preview_tests)
        list(GET _preview_tests 0 _preview_first)
        get_filename_component(_preview_first ${_preview_first} NAME_WE)
        if(NOT TARGET ${_preview_first})
            file(RELATIVE_PATH _preview_area ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/preview)
            palvorin_add_tests(${_preview_area} palvorin_reportpreview)
        endif()
    endif()
endif()
