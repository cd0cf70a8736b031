# Run by CPack once the files are staged, to make them as the distribution's own packages have
# them: every folder everyone's to read (0755), whatever the umask of whoever builds the package,
# and the compiler's .comment section (its name and version) dropped from each program and
# module. The debug information stays, for the debug-symbols package to take.
find_program(objcopy objcopy REQUIRED)
set(folder_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file ${staged})
  if(IS_SYMLINK "${file}")
    continue()
  elseif(IS_DIRECTORY "${file}")
    file(CHMOD "${file}" PERMISSIONS ${folder_permissions})
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND ${objcopy} --remove-section=.comment "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy could not drop the .comment section of ${file}")
    endif()
  endif()
endforeach()
