# One run of the program in a fresh folder, checked from outside:
#   cmake -DVAROD=<program> -DCONTROL=<control file> -DWORK=<folder>
#         -DSTATUS=<exit status> -DEXPECT=<text the console must hold>
#         [-DNO_RESULT=ON] -P run_case.cmake
# The control file's name is typed at the prompt. With NO_RESULT the run must
# leave no result file.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY_FILE "${CONTROL}" "${WORK}/control.csv")
file(WRITE "${WORK}/typed.txt" "control.csv\n")
execute_process(COMMAND "${VAROD}" WORKING_DIRECTORY "${WORK}" INPUT_FILE "${WORK}/typed.txt"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${out}\n${err}")
endif()
string(FIND "${out}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the console lacks: ${EXPECT}\n${out}")
endif()
if(NO_RESULT AND EXISTS "${WORK}/grfault.axyz")
  message(FATAL_ERROR "a stopped run left grfault.axyz")
endif()
