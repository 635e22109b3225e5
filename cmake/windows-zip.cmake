# Packs vornapp.exe, README.txt (the README with CR LF line ends) and
# LICENSE.txt, when the tree has a licence, into one zip.
#   cmake -DEXE=... -DSOURCE=... -DSTAGE=... -DZIP=... -P windows-zip.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${EXE} DESTINATION ${STAGE})
get_filename_component(exe_name ${EXE} NAME)
set(members ${exe_name})

function(copy_as_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${STAGE}/${to} "${text}")
endfunction()

copy_as_text(${SOURCE}/README.md README.txt)
list(APPEND members README.txt)
foreach(licence LICENSE LICENSE.md LICENSE.txt COPYING)
  if(EXISTS ${SOURCE}/${licence})
    copy_as_text(${SOURCE}/${licence} LICENSE.txt)
    list(APPEND members LICENSE.txt)
    break()
  endif()
endforeach()

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${members}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not make ${ZIP}")
endif()
message(STATUS "${ZIP}: ${members}")
