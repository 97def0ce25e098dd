# Helpers for programs built on the host layer.

# winhost_program(<target> BITS <32|64> [GUI] SOURCES ...)
# An executable with a Windows entry point (wWinMain or wmain) run on the host layer. BITS says
# which image the program stands for: a 32-bit program sees the 32-bit views of an x64 machine.
function(winhost_program target)
  cmake_parse_arguments(P "" "BITS;OUTPUT_NAME" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT P_BITS)
    set(P_BITS 32)
  endif()
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE winhost_entry winhost ${P_LIBRARIES})
  target_compile_definitions(${target} PRIVATE WINHOST_IMAGE_BITS=${P_BITS})
  if(P_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME})
  endif()
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/entry/image_bits_${P_BITS}.cpp)
endfunction()

# winhost_resources(<target> RC <script> [INCLUDE dirs...] [DEPENDS files-or-targets...])
# Compiles a resource script into data linked into <target>; resources are then found through
# FindResourceW and point straight into the mapped image.
function(winhost_resources target)
  cmake_parse_arguments(R "" "RC;NAME" "INCLUDE;DEPENDS" ${ARGN})
  if(NOT R_NAME)
    set(R_NAME ${target})
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${R_NAME}_resources.cpp)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${R_NAME}_resources.d)
  set(args)
  foreach(dir ${R_INCLUDE})
    list(APPEND args -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND winrc ${args} -o ${out} --depfile ${dep} ${R_RC}
    DEPENDS winrc ${R_RC} ${R_DEPENDS}
    DEPFILE ${dep}
    COMMENT "Compiling resources ${R_RC}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
