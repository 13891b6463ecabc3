# Test files compiled many at a time as one unit (up to KX_UNITY_BATCH, which takes in most test
# programs all their files): the headers they share (GoogleTest, the standard library, the
# system's own) are read and compiled once a batch instead of once a file, which took most of the
# test programs' build time, and the code the files share (GoogleTest's and the standard library's
# templates, the fixtures' inline functions) is generated once a batch. Batches of 32 instead of 8
# took a quarter less compile time, even with the precompiled header (cmake/pch.cmake).
#
# Each file keeps its own names: it is included inside a namespace of its own, after every header
# the batch's files include has been included once at the top (so a header's own guard keeps it
# out of the namespace). Two files may therefore each have a helper `readAll` or a `struct Case`.
# A file that opens a named namespace of its own (a test that adds to a fixture's namespace) or
# declares an outside name at file level (`extern char** environ`) is compiled alone, as is every file when KX_UNITY_TESTS is OFF.
#
# The include lists are read when CMake runs; a change to a test file runs CMake again, so an
# include added to a test is hoisted in the next build.

option(KX_UNITY_TESTS "Compile the test files of a test program a batch at a time" ON)
set(KX_UNITY_BATCH 32 CACHE STRING "Test files compiled together in one unit")

# kx_unity_sources(OUT target files...): sets OUT to the sources to compile for target.
function(kx_unity_sources out target)
  set(_files ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_files})
  if(NOT KX_UNITY_TESTS)
    set(${out} ${_files} PARENT_SCOPE)
    return()
  endif()
  set(_alone)
  set(_batched)
  foreach(f IN LISTS _files)
    file(STRINGS ${f} _ns REGEX "^(namespace [A-Za-z_][A-Za-z0-9_:]* *{|extern )")
    if(_ns)
      list(APPEND _alone ${f})
    else()
      list(APPEND _batched ${f})
    endif()
  endforeach()
  list(LENGTH _batched _n)
  if(_n LESS 2)
    set(${out} ${_files} PARENT_SCOPE)
    return()
  endif()
  set(_result ${_alone})
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  file(MAKE_DIRECTORY ${_dir})
  set(_index 0)
  set(_batch 0)
  set(_members)
  foreach(f IN LISTS _batched)
    list(APPEND _members ${f})
    math(EXPR _index "${_index} + 1")
    list(LENGTH _members _m)
    if(_m EQUAL KX_UNITY_BATCH OR _index EQUAL _n)
      _kx_unity_write(${_dir}/unity_${_batch}.cpp ${_members})
      list(APPEND _result ${_dir}/unity_${_batch}.cpp)
      math(EXPR _batch "${_batch} + 1")
      set(_members)
    endif()
  endforeach()
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# Writes one unit: the batch's includes once, then each file inside a namespace of its own.
# The file is replaced only when its text changes, so an unchanged batch is not compiled again.
function(_kx_unity_write path)
  set(_head "// Made by cmake/unity_tests.cmake: do not edit.\n")
  set(_seen)
  foreach(f IN LISTS ARGN)
    get_filename_component(_fdir ${f} DIRECTORY)
    file(STRINGS ${f} _incs REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS _incs)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        if(EXISTS ${_fdir}/${CMAKE_MATCH_1})
          set(_inc "#include \"${_fdir}/${CMAKE_MATCH_1}\"")
        else()
          set(_inc "#include \"${CMAKE_MATCH_1}\"")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(_inc "#include <${CMAKE_MATCH_1}>")
      else()
        continue()
      endif()
      list(FIND _seen "${_inc}" _at)
      if(_at EQUAL -1)
        list(APPEND _seen "${_inc}")
        string(APPEND _head "${_inc}\n")
      endif()
    endforeach()
  endforeach()
  set(_body "")
  set(_i 0)
  foreach(f IN LISTS ARGN)
    string(APPEND _body "namespace kx_unity_${_i} {\n#include \"${f}\"\n}  // namespace kx_unity_${_i}\n")
    math(EXPR _i "${_i} + 1")
  endforeach()
  file(WRITE ${path}.new "${_head}${_body}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()
