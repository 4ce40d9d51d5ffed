# Installs the build into a fresh prefix and checks the layout the program
# relies on: the scanner with its parts, catalogue and tables where the program looks
# for them, the desktop file and the icon.
# Usage: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... [-DVALIDATE=desktop-file-validate]
#        -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/quillmoor share/quillmoor/scan.sh share/quillmoor/catalogue.tsv
             share/quillmoor/stores.tsv share/quillmoor/desktop.tsv
             share/quillmoor/evidence.tsv
             share/applications/quillmoor.desktop share/icons/hicolor/scalable/apps/quillmoor.svg)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()
execute_process(COMMAND test -x ${PREFIX}/share/quillmoor/scan.sh RESULT_VARIABLE executable)
if(NOT executable EQUAL 0)
  message(FATAL_ERROR "scan.sh is not executable after install")
endif()
# Every part of the scanner, beside it; sourced from there, the installed
# scanner finds them all.
file(GLOB parts RELATIVE ${SOURCE_DIR}/resources ${SOURCE_DIR}/resources/scanner/*.sh)
if(NOT parts)
  message(FATAL_ERROR "no scanner parts in ${SOURCE_DIR}/resources/scanner")
endif()
foreach(part ${parts})
  if(NOT EXISTS ${PREFIX}/share/quillmoor/${part})
    message(FATAL_ERROR "missing after install: share/quillmoor/${part}")
  endif()
endforeach()
execute_process(COMMAND /bin/bash -c "source \"$0\" && declare -F main report_run render_plan >/dev/null"
                        ${PREFIX}/share/quillmoor/scan.sh
                WORKING_DIRECTORY /
                RESULT_VARIABLE sourced ERROR_VARIABLE sourced_error)
if(NOT sourced EQUAL 0)
  message(FATAL_ERROR "the installed scanner does not find its parts: ${sourced_error}")
endif()
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/quillmoor.desktop
                  RESULT_VARIABLE valid OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT valid EQUAL 0 OR out MATCHES "error")
    message(FATAL_ERROR "the desktop file is not valid: ${out}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
