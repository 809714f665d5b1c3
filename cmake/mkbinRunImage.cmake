# Build step of mkbin_add_image: fails when mkbin or mkarr says anything,
# since mkbin reports a damaged load file but still ends with status 0.
foreach(step "${MKBIN};${LOAD_FILE};${NAME}.BIN" "${MKARR};${NAME}.BIN;${NAME}.ARR")
  execute_process(COMMAND ${step} RESULT_VARIABLE status OUTPUT_VARIABLE said)
  if(NOT status EQUAL 0 OR NOT said STREQUAL "")
    file(REMOVE "${NAME}.BIN" "${NAME}.ARR")
    message(FATAL_ERROR "${step}: status ${status}: ${said}")
  endif()
endforeach()
