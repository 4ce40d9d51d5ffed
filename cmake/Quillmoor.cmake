# qm_library(NAME [FOLDERS folder...] DEPENDS lib...): one static library per
# folder of src/, built from every source file in that folder (or in the listed
# subfolders, for a library split into several).
function(qm_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;FOLDERS" ${ARGN})
  set(sources)
  if(ARG_FOLDERS)
    foreach(folder ${ARG_FOLDERS})
      file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
           ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
      list(APPEND sources ${found})
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(qm_${name} STATIC ${sources})
  target_include_directories(qm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qm_${name} PUBLIC ${ARG_DEPENDS})
  set_target_properties(qm_${name} PROPERTIES AUTOMOC ON)
endfunction()

# qm_include_order(TARGET ROOT dir [PREFIX text] LAYERS layers): before TARGET
# builds, checks that no file in the folders of ROOT includes from a folder
# above its own or beside it. LAYERS names the folders from the bottom up,
# layers apart by ":", folders of one layer apart by ","; PREFIX is what the
# include lines put before a folder's name ("screens/").
function(qm_include_order target)
  cmake_parse_arguments(ARG "" "ROOT;PREFIX;LAYERS" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_ROOT}/*.cpp ${ARG_ROOT}/*.h)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}-include-order.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${ARG_ROOT} -DPREFIX=${ARG_PREFIX} -DLAYERS=${ARG_LAYERS}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/IncludeOrder.cmake
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/IncludeOrder.cmake
    COMMENT "Checking that the includes of ${target} point down"
    VERBATIM)
  add_custom_target(${target}_include_order DEPENDS ${stamp})
  add_dependencies(${target} ${target}_include_order)
endfunction()

# qm_test(NAME [OWN_MAIN] [FOLDERS folder...] DEPENDS lib... [ENVIRONMENT VAR=value...]):
# one test executable per library, built from every test source in the folder
# (and in the listed subfolders) and registered with CTest case by case.
# OWN_MAIN leaves out gtest_main for a test program that brings its own main();
# ENVIRONMENT adds to the cases' environment.
function(qm_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "DEPENDS;ENVIRONMENT;FOLDERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(test_${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
    QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QM_BINARY_DIR="${PROJECT_BINARY_DIR}"
    QM_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
  qm_shared_scans(environment fixtures)
  # NO_PRETTY_VALUES: a row's case is named by its row alone. The printed
  # value would put blanks and byte dumps in the name, and CTest keeps no
  # timings for a name with blanks, so it could not start the long rows first.
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  # The cases' properties, set once CTest has read the discovered list:
  # gtest_discover_tests's PROPERTIES would split the environment list and
  # read its second entry on as property names.
  set(properties ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_properties.cmake)
  file(WRITE ${properties}
    "if(test_${name}_TESTS)\n"
    "  set_tests_properties(\${test_${name}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT [==[${environment}]==] FIXTURES_REQUIRED ${fixtures})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

# qm_shared_scans(ENV_VAR FIXTURES_VAR): what a test that scans fake homes
# needs to share the scans of one test run with the run's other tests
# (tests/testkit/SharedScan.h): the folder, appended to the environment list
# ENV_VAR, and the test fixture that empties it as the run starts and ends,
# set in FIXTURES_VAR.
function(qm_shared_scans env_var fixtures_var)
  set(${env_var} ${${env_var}} QM_SHARED_SCANS=${PROJECT_BINARY_DIR}/shared-scans PARENT_SCOPE)
  set(${fixtures_var} shared_scans PARENT_SCOPE)
endfunction()

# The format-check target: clang-format in dry-run mode over every C++ file of
# src/, tests/ and bench/, found when the target runs.
function(qm_format_check)
  find_program(QM_CLANG_FORMAT clang-format)
  add_custom_target(format-check
    COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${QM_CLANG_FORMAT} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/FormatCheck.cmake
    COMMENT "Checking the format of the C++ files"
    VERBATIM)
endfunction()
