# The hub the application is sent to and the feed every echomail link goes
# to. They are fixed when the program is built:
#   cmake -DVORNAPP_HUB_BBS_NAME="..." -DVORNAPP_HUB_ADDRESS=zone:net/node ...
set(VORNAPP_HUB_BBS_NAME "Harbor Light BBS" CACHE STRING
    "Display name of the hub's board, named in the save message")
set(VORNAPP_HUB_ADDRESS "77:3640/1" CACHE STRING
    "Node address of the hub (zone:net/node), named in the save message")
set(VORNAPP_FEED_ADDRESS "77:3640/10" CACHE STRING
    "Node address (zone:net/node) the applicant makes all echomail connections to")
set(VORNAPP_HUB_SYSOP "Zarin" CACHE STRING
    "Name of the hub's sysop, to whom the application goes as netmail")
string(LENGTH "${VORNAPP_HUB_SYSOP}" hub_sysop_length)
if(hub_sysop_length EQUAL 0 OR hub_sysop_length GREATER 35)
  message(FATAL_ERROR "VORNAPP_HUB_SYSOP is \"${VORNAPP_HUB_SYSOP}\": the hub sysop's name must be "
    "1 to 35 characters, the length of a netmail's name field")
endif()

foreach(setting VORNAPP_HUB_ADDRESS VORNAPP_FEED_ADDRESS)
  if(NOT "${${setting}}" MATCHES "^[0-9]+:[0-9]+/[0-9]+$")
    message(FATAL_ERROR
      "${setting} is \"${${setting}}\": a node address must be zone:net/node "
      "in decimal numbers, such as 77:3640/1")
  endif()
endforeach()

# Turns a value into the body of a C string literal that survives every
# layer between here and the compiler: letters, digits and blanks stay, every
# other byte (quotes, backslashes, semicolons, bytes above 127...) becomes a
# three-digit octal escape.
function(vornapp_c_string out value)
  set(body "")
  string(LENGTH "${value}" length)
  if(length GREATER 0)
    math(EXPR last "${length} - 1")
    foreach(i RANGE ${last})
      string(SUBSTRING "${value}" ${i} 1 ch)
      if(ch MATCHES "^[A-Za-z0-9 ]$")
        string(APPEND body "${ch}")
      else()
        string(HEX "${ch}" hex)
        math(EXPR code "0x${hex}")
        math(EXPR d1 "${code} / 64")
        math(EXPR d2 "(${code} / 8) % 8")
        math(EXPR d3 "${code} % 8")
        string(APPEND body "\\${d1}${d2}${d3}")
      endif()
    endforeach()
  endif()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

function(vornapp_apply_settings target)
  vornapp_c_string(hub_name "${VORNAPP_HUB_BBS_NAME}")
  vornapp_c_string(hub_address "${VORNAPP_HUB_ADDRESS}")
  vornapp_c_string(feed_address "${VORNAPP_FEED_ADDRESS}")
  vornapp_c_string(hub_sysop "${VORNAPP_HUB_SYSOP}")
  target_compile_definitions(${target} PRIVATE
    "VORNAPP_HUB_BBS_NAME=\"${hub_name}\""
    "VORNAPP_HUB_ADDRESS=\"${hub_address}\""
    "VORNAPP_FEED_ADDRESS=\"${feed_address}\""
    "VORNAPP_HUB_SYSOP=\"${hub_sysop}\"")
endfunction()
