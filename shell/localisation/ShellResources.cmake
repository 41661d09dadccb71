# shell_embed_resources(<target> SCRIPT <file.rc> HEADER <header> FUNCTION <name>)
#
# Compiles a module's resource script into <target>: the script's text goes into the module
# file's "orvane_resources" section, and <name>() (declared in <header>, which the generated
# source includes) returns the parsed catalogue.
function(shell_embed_resources target)
  cmake_parse_arguments(ARG "" "SCRIPT;HEADER;FUNCTION" "" ${ARGN})
  get_filename_component(script "${ARG_SCRIPT}" ABSOLUTE)
  get_filename_component(name "${script}" NAME_WE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp")
  set(generator "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResourceScript.cmake")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${script} -DOUTPUT=${output}
            -DHEADER=${ARG_HEADER} -DFUNCTION=${ARG_FUNCTION} -P ${generator}
    DEPENDS "${script}" "${generator}"
    COMMENT "Embedding resource script ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
