# Renders the manual page as plain UTF-8 text with CR LF line ends and a byte-order mark, for
# Windows (the mark makes Notepad read the text as UTF-8 on every version).
# cmake -DGROFF=... -DPAGE=zwirb.1 -DOUT=ZWIRB.TXT -P manual_text.cmake
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -P-cbou -rLL=78n ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff failed on ${PAGE}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byteOrderMark)
file(WRITE ${OUT} "${byteOrderMark}${text}")
