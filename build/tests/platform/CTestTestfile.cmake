# CMake generated Testfile for 
# Source directory: /work/main/tests/platform
# Build directory: /work/main/build/tests/platform
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[tst_sqlquery]=] "/work/main/build/bin/tests/tst_sqlquery")
set_tests_properties([=[tst_sqlquery]=] PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;EXPEDORA_SOURCE_DIR=/work/main;EXPEDORA_BINARY_DIR=/work/main/build" LABELS "platform" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/main/cmake/Expedora.cmake;32;add_test;/work/main/tests/platform/CMakeLists.txt;1;expedora_add_test;/work/main/tests/platform/CMakeLists.txt;0;")
add_test([=[tst_inifile]=] "/work/main/build/bin/tests/tst_inifile")
set_tests_properties([=[tst_inifile]=] PROPERTIES  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;EXPEDORA_SOURCE_DIR=/work/main;EXPEDORA_BINARY_DIR=/work/main/build" LABELS "platform" TIMEOUT "300" _BACKTRACE_TRIPLES "/work/main/cmake/Expedora.cmake;32;add_test;/work/main/tests/platform/CMakeLists.txt;2;expedora_add_test;/work/main/tests/platform/CMakeLists.txt;0;")
