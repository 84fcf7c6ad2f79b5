# Settings every target of the project shares: C++20, Qt's moc, includes spelled from the project
# root, the warning set, Debian's hardening flags and, on request, the sanitizers and the fuzzer's
# coverage counters.
function(vistrel_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    AUTOMOC ON)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  endif()
  # What dpkg-buildflags gives a package on Debian 12, with bindnow added (lintian asks for it):
  # fortified string and memory functions, stack protection, format checks, a read-only
  # relocation table resolved at start-up.
  if(VISTREL_HARDENING)
    set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    target_compile_definitions(${target} PRIVATE $<${optimised}:_FORTIFY_SOURCE=2>)
    target_compile_options(${target} PRIVATE -fstack-protector-strong -Wformat -Werror=format-security)
    target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
  endif()
  if(VISTREL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  # A fuzz target sees only the code that carries coverage counters: every library gets them,
  # the fuzz target itself adds libFuzzer (fuzz/CMakeLists.txt).
  get_target_property(type ${target} TYPE)
  if(VISTREL_BUILD_FUZZ AND type STREQUAL "STATIC_LIBRARY")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${target} INTERFACE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# A static library of the project:
#   vistrel_library(NAME SOURCES files... [PUBLIC libs...] [PRIVATE libs...])
function(vistrel_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  vistrel_target(${name})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()

# One file format, the library vistrel_format_NAME made from its folder formats/NAME:
#   vistrel_format(NAME SOURCES files... [PUBLIC libs...] [PRIVATE libs...])
# A format builds on the picture model and the pixel helpers (vistrel_imaging and
# vistrel_pixels, always linked) and names the other formats it builds on (vistrel_format_dib
# ...). Every format is linked into vistrel_standard_formats, the codec table.
function(vistrel_format name)
  cmake_parse_arguments(F "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  vistrel_library(vistrel_format_${name} SOURCES ${F_SOURCES}
                  PUBLIC vistrel_imaging vistrel_pixels ${F_PUBLIC} PRIVATE ${F_PRIVATE})
  set_property(GLOBAL APPEND PROPERTY VISTREL_FORMATS vistrel_format_${name})
endfunction()

# A command-line program whose work needs Qt only beyond its plain cases:
#   vistrel_program(NAME FULL source QUICK source FULL_LIBS libs... QUICK_LIBS libs...)
# On Linux, NAME is the quick start, without Qt, installed in bin/; the full program is the
# target NAME-full, built into and installed in libexec/vistrel2000/ as NAME, where the quick
# start finds it, by the same relative path from its own folder in the build tree and when
# installed. Elsewhere NAME is the full program itself.
function(vistrel_program name)
  cmake_parse_arguments(P "" "FULL;QUICK" "FULL_LIBS;QUICK_LIBS" ${ARGN})
  set(libexec libexec/vistrel2000)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(full ${name}-full)
    add_executable(${name} ${P_QUICK})
    vistrel_target(${name})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_compile_definitions(${name} PRIVATE VISTREL_FULL_PROGRAM="../${libexec}/${name}")
    target_link_libraries(${name} PRIVATE ${P_QUICK_LIBS} vistrel_platform_plain)
    # Started once a file, by file managers and scripts: the few parts of the C++ library it
    # uses are linked in, since loading the whole shared library costs a fifth of a small job.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT VISTREL_SANITIZE)
      target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
    install(TARGETS ${name} RUNTIME DESTINATION bin COMPONENT tools)
    add_executable(${full} ${P_FULL})
    set_target_properties(${full} PROPERTIES OUTPUT_NAME ${name}
                                             RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${libexec})
    install(TARGETS ${full} RUNTIME DESTINATION ${libexec} COMPONENT tools)
    add_dependencies(${name} ${full})
  else()
    set(full ${name})
    add_executable(${full} ${P_FULL})
    install(TARGETS ${full} RUNTIME DESTINATION bin COMPONENT tools)
  endif()
  vistrel_target(${full})
  target_compile_definitions(${full} PRIVATE VISTREL_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${full} PRIVATE ${P_FULL_LIBS})
endfunction()
