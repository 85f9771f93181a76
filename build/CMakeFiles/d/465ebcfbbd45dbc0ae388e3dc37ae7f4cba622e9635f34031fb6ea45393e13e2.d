tests/support/expedora_testsupport_autogen/timestamp: \
  /work/main/tests/support/CMakeLists.txt \
  /work/main/tests/support/TestDatabase.cpp \
  /work/main/tests/support/TestDatabase.h \
  /work/main/tests/support/TestFolder.cpp \
  /work/main/tests/support/TestFolder.h \
  /usr/bin/cmake
