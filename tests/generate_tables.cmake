# Writes the endgame tables of up to PIECES pieces with one generator program
# into the folder OUT (emptied first), answering the program's prompt as a
# user does; the program's console output goes to OUT.log. Fails when the
# program does.
#   cmake -DPROGRAM=<program> -DPIECES=4 -DOUT=<folder> -P generate_tables.cmake
foreach(var PROGRAM PIECES OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generate_tables.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")
file(REMOVE "${OUT}.log" "${OUT}.input")
file(MAKE_DIRECTORY "${OUT}")
file(WRITE "${OUT}.input" "${PIECES}\n")
execute_process(COMMAND "${PROGRAM}"
  WORKING_DIRECTORY "${OUT}"
  INPUT_FILE "${OUT}.input"
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  RESULT_VARIABLE status)
file(REMOVE "${OUT}.input")
file(WRITE "${OUT}.log" "${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${status} writing the ${PIECES}-piece tables into ${OUT}:\n${output}")
endif()
message(STATUS "${PROGRAM}: the tables of up to ${PIECES} pieces are in ${OUT}")
