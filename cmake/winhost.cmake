# Helpers for programs built on the host layer.

# winhost_system_libraries()
# The Windows build: the target `winhost`, which programs link against for the Win32 API, stands
# for the system's own libraries and the one header (win32.h) that includes the system's headers.
function(winhost_system_libraries)
  add_library(winhost INTERFACE)
  target_include_directories(winhost INTERFACE ${CMAKE_SOURCE_DIR}/platform/include)
  target_compile_definitions(winhost INTERFACE UNICODE _UNICODE)
  target_link_libraries(winhost INTERFACE shell32 ole32 oleaut32 uuid windowscodecs msimg32 comctl32 winhttp
    user32 gdi32 advapi32 kernel32)
  # No runtime DLLs beside the programs: the C++ runtime and the thread library are linked in.
  target_link_options(winhost INTERFACE -static -static-libgcc -static-libstdc++)
endfunction()

# winhost_program(<target> BITS <32|64> [GUI] SOURCES ...)
# An executable with a Windows entry point (wWinMain or wmain) run on the host layer. BITS says
# which image the program stands for: a 32-bit program sees the 32-bit views of an x64 machine.
# GUI marks a wWinMain program: on Windows it is built for the GUI subsystem.
function(winhost_program target)
  cmake_parse_arguments(P "GUI" "BITS;OUTPUT_NAME" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT P_BITS)
    set(P_BITS 32)
  endif()
  if(WIN32)
    # The real thing: the C runtime's wide entry points, the system's libraries.
    add_executable(${target} ${P_SOURCES})
    target_link_libraries(${target} PRIVATE winhost ${P_LIBRARIES})
    target_link_options(${target} PRIVATE -municode)
    if(P_GUI)
      set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    endif()
    if(P_OUTPUT_NAME)
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${P_OUTPUT_NAME})
    endif()
    return()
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
  if(WIN32)
    # windres compiles the same script; it writes no list of the files it reads, so the script's
    # folder and the given files are its dependencies.
    get_filename_component(rc_dir ${R_RC} DIRECTORY)
    file(GLOB_RECURSE rc_inputs CONFIGURE_DEPENDS ${rc_dir}/*)
    set(files)
    foreach(dep ${R_DEPENDS})
      if(TARGET ${dep})
        add_dependencies(${target} ${dep})
      else()
        list(APPEND files ${dep})
      endif()
    endforeach()
    target_sources(${target} PRIVATE ${R_RC})
    set_source_files_properties(${R_RC} TARGET_DIRECTORY ${target} PROPERTIES
      OBJECT_DEPENDS "${rc_inputs};${files}" INCLUDE_DIRECTORIES "${rc_dir};${R_INCLUDE}")
    return()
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
