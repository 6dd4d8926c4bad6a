# One place for warnings, include rules and test registration.
include(GoogleTest)

# Warnings fail the build with GCC, the compiler CI builds with; other compilers and versions
# warn about other things, so they only warn. moc's output is Qt's code: it may warn but not
# fail (uic's headers and the .moc files our tests include are compiled as part of our code).
function(zelmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZELMOR_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_source_files_properties(
        "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
        TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-error)
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_USE_QSTRINGBUILDER QT_NO_CAST_FROM_BYTEARRAY)
endfunction()

# zelmor_library(<name> [DEPS <targets...>])
# Sources: every .h/.cpp/.ui of the calling folder (not its subfolders).
function(zelmor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  zelmor_warnings(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  # Headers are included by folder: #include "platform/rpc/wirevalue.h".
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
endfunction()

# zelmor_test(<name> SOURCES <files...> DEPS <targets...> [QT])
# GoogleTest by default; QT for a Qt Test executable (one CTest entry).
function(zelmor_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  zelmor_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zn_testsupport)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${name} PRIVATE zn_gtest_main GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# zelmor_bench(<name> SOURCES <files...> DEPS <targets...>)
function(zelmor_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zelmor_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# zelmor_test_folder(DEPS <targets...>)
# Every test_*.cpp of the calling folder becomes a GoogleTest executable, every tst_*.cpp a
# Qt Test executable, each linked against DEPS.
function(zelmor_test_folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB gtests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  file(GLOB qtests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src IN LISTS gtests)
    get_filename_component(base "${src}" NAME_WE)
    zelmor_test(${prefix}_${base} SOURCES "${src}" DEPS ${ARG_DEPS})
  endforeach()
  foreach(src IN LISTS qtests)
    get_filename_component(base "${src}" NAME_WE)
    zelmor_test(${prefix}_${base} SOURCES "${src}" DEPS ${ARG_DEPS} QT)
  endforeach()
endfunction()
