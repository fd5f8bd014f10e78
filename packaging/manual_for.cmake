# The manual page for one system: the lines between ".\" BEGIN SYSTEM" and ".\" END SYSTEM" are
# kept for that system and left out for the other, the marker lines themselves always; all other
# lines are common to both.
# cmake -DPAGE=zwirb.1 -DSYSTEM=linux|windows -DOUT=zwirb.1 -P manual_for.cmake
file(STRINGS ${PAGE} lines ENCODING UTF-8)
set(text "")
set(inside "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\.\\\\\" BEGIN (linux|windows)$")
    set(inside ${CMAKE_MATCH_1})
  elseif(line MATCHES "^\\.\\\\\" END (linux|windows)$")
    set(inside "")
  elseif(inside STREQUAL "" OR inside STREQUAL SYSTEM)
    string(APPEND text "${line}\n")
  endif()
endforeach()
file(WRITE ${OUT} "${text}")
