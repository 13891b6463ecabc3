# kx_unity_alone(OUT file): OUT is true when a file of the system must compile alone, not in its
# folder's unit: a using-directive, a macro or an outside declaration of it would reach the files
# after it. (A using-declaration reaches them too, but a clash of two is an error, and a name two
# files of a folder bring in from different places is written in full instead.)
function(kx_unity_alone out file)
  file(STRINGS ${file} _leak REGEX "^(using namespace |#define |extern )")
  if(_leak)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
