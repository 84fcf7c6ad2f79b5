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

# A static library of the core, which knows no Qt (tests/dependencies/check.py holds its folders
# to that): the same as vistrel_library, without Qt's moc.
function(vistrel_core_library name)
  vistrel_library(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# One file format of the core, the library vistrel_format_NAME made from its folder formats/NAME:
#   vistrel_format(NAME SOURCES files... [PUBLIC libs...] [PRIVATE libs...])
# A format builds on the plain pictures (vistrel_raster, always linked) and names the other
# formats it builds on (vistrel_format_dib ...). Every format is linked into vistrel_codec_table.
function(vistrel_format name)
  cmake_parse_arguments(F "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  vistrel_core_library(vistrel_format_${name} SOURCES ${F_SOURCES}
                       PUBLIC vistrel_raster ${F_PUBLIC} PRIVATE ${F_PRIVATE})
  set_property(GLOBAL APPEND PROPERTY VISTREL_FORMATS vistrel_format_${name})
endfunction()

# A command-line program of the core, without Qt, installed to bin/ in the tools component:
#   vistrel_core_program(NAME SOURCES files... LIBS libs...)
# File managers and scripts start it once a file: the few parts of the C++ library it uses are
# linked in, since loading the whole shared library costs a tenth of a small job (1.3 ms of 13
# for a thumbnail of 320 x 240). The metafile player, which the codec table loads for a metafile
# and which brings its own, shares nothing with the program but plain C
# (formats/metafileplayerabi.h); it is built with the program, so that the one in the build tree
# reads metafiles too.
function(vistrel_core_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  vistrel_target(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_compile_definitions(${name} PRIVATE VISTREL_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT VISTREL_SANITIZE)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  if(TARGET vistrel_metafile_player)
    add_dependencies(${name} vistrel_metafile_player)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin COMPONENT tools)
endfunction()
