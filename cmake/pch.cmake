# Precompiled headers: the standard library's headers (and GoogleTest's for the tests) are read
# and compiled once, into one precompiled header a kind of code, instead of once per source file.
#
# Two kinds, as their compile options differ and a precompiled header serves only its own options:
# the tests' own code (compiled unoptimised, cmake/unity_tests.cmake), where the headers were most
# of a file's compile time, and the system's code (libraries, programs, tools, benchmarks). Each
# kind's header is made once by a target of its own (kx_pch_tests, kx_pch) and every other target
# of the kind reuses it. The owners are made without the system's own definitions (FMT_SHARED and
# the like), which the standard headers never read, so that every target may reuse them. Only
# outside headers are listed: an edit of a header of the system makes no header precompiled again.
#
# GCC 12 does not keep a header's diagnostic pragmas in a precompiled header. The standard
# library's char_traits.h (which <string>, <string_view>, <memory> and the streams include) turns
# off -Warray-bounds and -Wstringop-overflow for its own code, whose inlined copies the optimiser
# misjudges at -O2: precompiled, those false warnings come back, and they are errors in CI. The
# system's code optimised at -O2 therefore precompiles only headers that do not include it; the
# sanitizer build (-Og, where those checks do not misfire) and the tests (-O0) precompile the
# string and file headers too. Should such a warning appear there one day from inside the
# standard library, drop the header that brings it from the list.
#
# A precompiled header that cannot be used is a warning (-Winvalid-pch, which CMake adds), so an
# error where warnings are errors, never a silent slower build.

# A compiler cache in use (CMAKE_CXX_COMPILER_LAUNCHER, shared by several checkouts) serves a
# rebuild better, and it caches no compile that reads a precompiled header: with one, they are off
# unless asked for. CI builds without a cache, and a cache switched off (CCACHE_DISABLE) counts as
# none.
set(_kx_pch_default ON)
if(CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CCACHE_DISABLE})
  set(_kx_pch_default OFF)
endif()
option(KX_PCH "Compile the standard headers (and GoogleTest's for the tests) once, as precompiled headers" ${_kx_pch_default})

# What the system's own files include most, of the standard headers that do not include
# char_traits.h (see above).
set(KX_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
  <optional> <set> <span> <tuple> <unordered_map> <utility> <vector>)
# The same with the string and file headers, for the sanitizer build.
set(KX_PCH_SANITIZE_HEADERS ${KX_PCH_HEADERS}
  <filesystem> <fstream> <memory> <string> <string_view>)
# The tests' own files: GoogleTest (which includes the string headers and the streams) and what
# they include most besides.
set(KX_PCH_TEST_HEADERS
  <gtest/gtest.h> <algorithm> <cstdio> <cstdlib> <filesystem> <fstream> <functional> <map>
  <memory> <set> <sstream> <string> <tuple> <utility> <vector>)

# kx_pch_owner(target headers_var): target makes the precompiled header of the headers listed in
# the variable headers_var.
function(kx_pch_owner target headers_var)
  target_precompile_headers(${target} PRIVATE ${${headers_var}})
endfunction()

# kx_pch_reuse(owner targets...): each target compiles with the owner's precompiled header (when
# the owner is made).
function(kx_pch_reuse owner)
  if(TARGET ${owner})
    foreach(t IN LISTS ARGN)
      target_precompile_headers(${t} REUSE_FROM ${owner})
    endforeach()
  endif()
endfunction()

# kx_pch_reuse_tree(owner dir): every library and program made in dir and its subfolders compiles
# with the owner's precompiled header (when the owner is made).
function(kx_pch_reuse_tree owner dir)
  if(NOT TARGET ${owner})
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS _targets)
    get_target_property(_type ${t} TYPE)
    if(NOT t STREQUAL owner AND _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      target_precompile_headers(${t} REUSE_FROM ${owner})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS _subdirs)
    kx_pch_reuse_tree(${owner} ${d})
  endforeach()
endfunction()
