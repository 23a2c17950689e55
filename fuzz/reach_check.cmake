# Runs a fuzz target once over its seed corpus with libFuzzer's coverage report and fails unless
# every function named in FUNCTIONS (";"-separated, as the report names them) was reached.
# cmake -DTARGET=... -DCORPUS=... -DFUNCTIONS=... -P reach_check.cmake
execute_process(
  COMMAND ${TARGET} -runs=0 -print_coverage=1 ${CORPUS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed over ${CORPUS} (status ${status}):\n${err}")
endif()
string(FIND "${out}${err}" "COVERED_FUNC:" any)
if(any EQUAL -1)
  message(FATAL_ERROR "${TARGET} printed no coverage (is llvm-symbolizer on the PATH?):\n${err}")
endif()
set(missing "")
foreach(function IN LISTS FUNCTIONS)
  # A line of its own that starts COVERED_FUNC (not UNCOVERED_FUNC) and names the function.
  if(NOT "\n${out}${err}" MATCHES "\nCOVERED_FUNC: [^\n]* ${function}[[(]")
    list(APPEND missing "${function}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the seeds of ${TARGET} never reach: ${missing}")
endif()
message(STATUS "${TARGET} reaches: ${FUNCTIONS}")
