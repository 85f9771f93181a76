src/platform/sound/expedora_platform_sound_autogen/timestamp: \
  /work/main/src/platform/sound/CMakeLists.txt \
  /work/main/src/platform/sound/ToneGenerator.cpp \
  /work/main/src/platform/sound/ToneGenerator.h \
  /usr/bin/cmake
