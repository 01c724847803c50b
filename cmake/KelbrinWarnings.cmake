# Warnings for targets built from our own sources.
function(kelbrin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(KELBRIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
