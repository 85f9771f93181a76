src/platform/ui/expedora_platform_ui_autogen/timestamp: \
  /work/main/src/platform/ui/CMakeLists.txt \
  /work/main/src/platform/ui/ErrorDisplay.cpp \
  /work/main/src/platform/ui/ErrorDisplay.h \
  /work/main/src/platform/ui/MessageBox.cpp \
  /work/main/src/platform/ui/MessageBox.h \
  /usr/bin/cmake
