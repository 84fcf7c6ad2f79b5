# Installs the plugin (install component xyzplugin) into a scratch prefix and reads an XYZ file with a plain Qt program that
# finds the plugin only through QT_PLUGIN_PATH naming that prefix:
#   cmake -DBUILD=... -DPREFIX=... -DPLUGIN_DIR=... -DREADER=... -DFILE=... -DEXPECTED=... -P installedplugin.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component xyzplugin
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install into ${PREFIX} failed: ${status}")
endif()
set(ENV{QT_PLUGIN_PATH} ${PREFIX}/${PLUGIN_DIR})
execute_process(COMMAND ${READER} ${FILE} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
string(STRIP "${output}" output)
if(NOT status EQUAL 0 OR NOT output STREQUAL EXPECTED)
  message(FATAL_ERROR "reading through the installed plugin: status ${status}\n"
                      "got:      ${output}\nexpected: ${EXPECTED}\n${errors}")
endif()
message(STATUS "read through ${PREFIX}/${PLUGIN_DIR}: ${output}")
