# tessarin_set_warnings(<target>): the project's warning set, PRIVATE to the target.
function(tessarin_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  if(TESSARIN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tessarin_harden(<target>): the hardening Debian builds programs with
# (fortified libc calls, stack protector, read-only relocations, immediate
# binding). Left out of sanitizer builds and of unoptimised ones, where
# _FORTIFY_SOURCE does not apply.
function(tessarin_harden target)
  if(TESSARIN_SANITIZE OR TESSARIN_SANITIZE_ENGINE)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
  target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
endfunction()
