# Shared compile settings and the helpers every subsystem uses.

add_library(kalio_options INTERFACE)
target_compile_options(kalio_options INTERFACE -Wall -Wextra)
target_compile_definitions(kalio_options INTERFACE _FILE_OFFSET_BITS=64)
if(KALIO_SANITIZE)
  target_compile_options(kalio_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kalio_options INTERFACE -fsanitize=address,undefined)
endif()

# kalio_subsystem(NAME DEPS...): a static library from every .cpp below
# src/NAME, with src/ on the include path.
function(kalio_subsystem name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.c)
  add_library(kalio_${name} STATIC ${sources})
  target_include_directories(kalio_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(kalio_${name} PUBLIC kalio_options ${ARGN})
endfunction()

# kalio_test_suite(NAME [DIR dir] [REGISTER subsystem] [EXCLUDE dirs...] LIBS...
# LABELS...): one GoogleTest executable kalio_NAME_tests from tests/DIR/*.cpp
# (DIR defaults to NAME) without the EXCLUDEd subfolders and the shared main,
# each test labelled with DIR's first folder and LABELS. The main registers
# the class names of the REGISTER subsystem (and of those below it) before
# the tests run; a suite links only the subsystems it names in LIBS.
function(kalio_test_suite name)
  cmake_parse_arguments(ARG "" "DIR;REGISTER" "LIBS;LABELS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/tests/${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" label ${ARG_DIR})
  set(labels ${label} ${ARG_LABELS})
  add_executable(kalio_${name}_tests ${sources} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_include_directories(kalio_${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(kalio_${name}_tests PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_REGISTER)
    # "widgets" -> RegisterWidgetsClasses
    string(SUBSTRING ${ARG_REGISTER} 0 1 first)
    string(SUBSTRING ${ARG_REGISTER} 1 -1 rest)
    string(TOUPPER ${first} first)
    target_compile_definitions(kalio_${name}_tests PRIVATE KALIO_TEST_REGISTRATION=Register${first}${rest}Classes)
  endif()
  # Properties whose values are lists do not survive gtest_discover_tests'
  # PROPERTIES (a second label, the second variable of ENVIRONMENT vanish), so
  # they are set by a script that ctest runs after the discovery.
  gtest_discover_tests(kalio_${name}_tests DISCOVERY_MODE PRE_TEST TEST_LIST kalio_${name}_tests_list)
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/kalio_${name}_tests_properties.cmake)
  file(WRITE ${properties}
    "if(kalio_${name}_tests_list)\n"
    "  set_tests_properties(\${kalio_${name}_tests_list} PROPERTIES\n"
    "    LABELS \"${labels}\"\n"
    "    ENVIRONMENT \"SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()
