# Run by CPack on the staging tree before it is packed (CPACK_PRE_BUILD_SCRIPTS): strips
# every executable in bin/ with the options Debian's packaging uses for executables.
if(NOT CPACK_TARVOLIN_STRIP)
  message(FATAL_ERROR "no strip tool was found when the build was configured")
endif()
file(GLOB_RECURSE tarvolin_programs LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT tarvolin_programs)
  message(FATAL_ERROR "nothing to strip under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS tarvolin_programs)
  execute_process(COMMAND ${CPACK_TARVOLIN_STRIP} --remove-section=.comment
                          --remove-section=.note ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not strip ${program}")
  endif()
endforeach()
