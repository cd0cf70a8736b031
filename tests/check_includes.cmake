# Fails when a source reaches outside its folder by a relative include ("../"): a folder's
# dependencies are what its target's include path allows, which the build checks, and a
# relative path would step around that.
# The build folders' include trees are links back into the sources: not followed.
cmake_policy(SET CMP0009 NEW)
file(GLOB_RECURSE sources LIST_DIRECTORIES false
  ${ROOT}/*.cpp ${ROOT}/*.h ${ROOT}/*.c)
set(found "")
foreach(source ${sources})
  if(source MATCHES "^${ROOT}/build")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\./")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${ROOT} ${source})
    string(APPEND found "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "relative includes that leave their folder:\n${found}")
endif()
