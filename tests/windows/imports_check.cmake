# The DLLs tvx.exe imports: KERNEL32 and msvcrt, nothing else. Run as
# cmake -DOBJDUMP=... -DEXE=... -P imports_check.cmake.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]*" names "${dump}")
string(TOUPPER "${names}" names)
list(SORT names)
if(NOT names STREQUAL "DLL NAME: KERNEL32.DLL;DLL NAME: MSVCRT.DLL")
  message(FATAL_ERROR "tvx.exe imports ${names}")
endif()
message("imports: ${names}")
