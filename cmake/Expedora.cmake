# One function creates every library target, so that a folder can only use
# the folders it declares: an undeclared dependency fails to build.

set(EXPEDORA_WARNINGS -Wall -Wextra)
if(EXPEDORA_WERROR)
  list(APPEND EXPEDORA_WARNINGS -Werror)
endif()

if(EXPEDORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing builds (clang) instrument every library for libFuzzer's coverage
# and for memory and undefined-behaviour errors, which then stop the run; the
# fuzzers add the libFuzzer driver themselves (tests/fuzz).
if(EXPEDORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# expedora_add_library(name SOURCES ... DEPENDS ... [SHARED])
function(expedora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # a folder that holds nothing yet: keep its place in the dependency chain
    add_library(expedora_${name} INTERFACE)
    add_library(Expedora::${name} ALIAS expedora_${name})
    target_include_directories(expedora_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(expedora_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(expedora_${name} STATIC ${ARG_SOURCES})
  add_library(Expedora::${name} ALIAS expedora_${name})
  target_include_directories(expedora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(expedora_${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(expedora_${name} PRIVATE ${EXPEDORA_WARNINGS})
endfunction()

# expedora_add_test(name FOLDER folder SOURCES ... DEPENDS ...)
# Every test runs offscreen, with its own temporary folders.
function(expedora_add_test name)
  cmake_parse_arguments(ARG "" "FOLDER;TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test expedora_testsupport ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE ${EXPEDORA_WARNINGS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_FOLDER}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;EXPEDORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};EXPEDORA_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# expedora_add_folder(name DEPENDS ...): the library of one folder of src/,
# made of every source, header and .ui layout in it (subfolders included).
function(expedora_add_folder name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  expedora_add_library(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS})
endfunction()

# expedora_add_folder_tests(folder DEPENDS ...): one test program per
# tst_*.cpp file of the current test folder. Files named tst_*_gui.cpp or any
# test may share helpers kept in the folder's *.h/*.cpp files not named tst_*.
function(expedora_add_folder_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER helpers EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
  foreach(test ${tests})
    get_filename_component(test_name ${test} NAME_WE)
    expedora_add_test(${folder}_${test_name} FOLDER ${folder} SOURCES ${test} ${helpers} DEPENDS ${ARG_DEPENDS})
  endforeach()
endfunction()
