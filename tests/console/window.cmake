# Tests of the console window (tests/console/window/tst_*.cpp), linked with its library.
if(TARGET palvorin_console)
    palvorin_add_tests(console/window palvorin_console)
endif()
