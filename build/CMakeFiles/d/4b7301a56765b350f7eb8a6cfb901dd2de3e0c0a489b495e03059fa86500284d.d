src/platform/core/expedora_platform_core_autogen/timestamp: \
  /work/main/src/platform/core/AppPaths.cpp \
  /work/main/src/platform/core/AppPaths.h \
  /work/main/src/platform/core/CMakeLists.txt \
  /work/main/src/platform/core/Conversions.cpp \
  /work/main/src/platform/core/Conversions.h \
  /work/main/src/platform/core/Exception.cpp \
  /work/main/src/platform/core/Exception.h \
  /work/main/src/platform/core/IniFile.cpp \
  /work/main/src/platform/core/IniFile.h \
  /usr/bin/cmake
