# Warnings are errors in our own code; applied per target so third-party headers stay quiet.
function(ostrelka_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Werror)
endfunction()
