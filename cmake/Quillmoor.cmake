# qm_library(NAME DEPENDS lib...): one static library per folder of src/, built
# from every source file in that folder.
function(qm_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(qm_${name} STATIC ${sources})
  target_include_directories(qm_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qm_${name} PUBLIC ${ARG_DEPENDS})
  set_target_properties(qm_${name} PROPERTIES AUTOMOC ON)
endfunction()

# qm_test(NAME DEPENDS lib...): one test executable per library, built from
# every test source in the folder and registered with CTest case by case.
function(qm_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
    QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QM_BINARY_DIR="${PROJECT_BINARY_DIR}"
    QM_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
