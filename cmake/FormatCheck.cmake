# Run by the format-check target: fails when clang-format would change any C++
# file of src/, tests/ or bench/, and names those files.
# Usage: cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<tree> -P FormatCheck.cmake
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format is not installed (scripts/install-deps installs it)")
endif()
set(patterns)
foreach(folder src tests bench)
  list(APPEND patterns ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
list(SORT files)
set(failing)
foreach(file IN LISTS files)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${file}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    list(APPEND failing ${name})
  endif()
endforeach()
list(LENGTH files checked)
list(LENGTH failing count)
if(count GREATER 0)
  list(JOIN failing "\n  " shown)
  message(FATAL_ERROR "${count} of ${checked} files are out of format "
    "(clang-format -i fixes them):\n  ${shown}")
endif()
message(STATUS "${checked} files in format")
