# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "Debug")
  file(REMOVE_RECURSE
  "src/platform/core/CMakeFiles/expedora_platform_core_autogen.dir/AutogenUsed.txt"
  "src/platform/core/CMakeFiles/expedora_platform_core_autogen.dir/ParseCache.txt"
  "src/platform/core/expedora_platform_core_autogen"
  "src/platform/db/CMakeFiles/expedora_platform_db_autogen.dir/AutogenUsed.txt"
  "src/platform/db/CMakeFiles/expedora_platform_db_autogen.dir/ParseCache.txt"
  "src/platform/db/expedora_platform_db_autogen"
  "src/platform/sound/CMakeFiles/expedora_platform_sound_autogen.dir/AutogenUsed.txt"
  "src/platform/sound/CMakeFiles/expedora_platform_sound_autogen.dir/ParseCache.txt"
  "src/platform/sound/expedora_platform_sound_autogen"
  "src/platform/ui/CMakeFiles/expedora_platform_ui_autogen.dir/AutogenUsed.txt"
  "src/platform/ui/CMakeFiles/expedora_platform_ui_autogen.dir/ParseCache.txt"
  "src/platform/ui/expedora_platform_ui_autogen"
  "tests/platform/CMakeFiles/tst_inifile_autogen.dir/AutogenUsed.txt"
  "tests/platform/CMakeFiles/tst_inifile_autogen.dir/ParseCache.txt"
  "tests/platform/CMakeFiles/tst_sqlquery_autogen.dir/AutogenUsed.txt"
  "tests/platform/CMakeFiles/tst_sqlquery_autogen.dir/ParseCache.txt"
  "tests/platform/tst_inifile_autogen"
  "tests/platform/tst_sqlquery_autogen"
  "tests/support/CMakeFiles/expedora_testsupport_autogen.dir/AutogenUsed.txt"
  "tests/support/CMakeFiles/expedora_testsupport_autogen.dir/ParseCache.txt"
  "tests/support/expedora_testsupport_autogen"
  )
endif()
