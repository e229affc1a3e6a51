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
# _FORTIFY_SOURCE does not apply, and of WebAssembly, whose memory holds no
# code or return addresses and whose libc has none of these.
function(tessarin_harden target)
  if(TESSARIN_SANITIZE OR TESSARIN_SANITIZE_ENGINE OR CMAKE_SYSTEM_PROCESSOR STREQUAL "wasm32")
    return()
  endif()
  target_compile_options(${target} PRIVATE
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
  if(WIN32)
    # PE images: address layout randomisation, no executable data. The
    # stack protector's runtime (libssp) is linked statically into every
    # program that links a protected library, so the option is PUBLIC.
    target_link_options(${target} PUBLIC -fstack-protector-strong)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL EXECUTABLE)
      target_link_options(${target} PRIVATE -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
    endif()
  else()
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
  endif()
endfunction()

# tessarin_windows_resources(<target>): the program icon and the version
# record, with the target's own file name, in a Windows program.
function(tessarin_windows_resources target)
  set(TESSARIN_FILE_NAME ${target})
  set(script ${PROJECT_BINARY_DIR}/generated/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/version.rc.in ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
  # The resource compiler reports no included files: name them here.
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS
    "${PROJECT_BINARY_DIR}/generated/version.hpp;${PROJECT_SOURCE_DIR}/resources/windows/resource.h")
  target_include_directories(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/resources/windows ${PROJECT_BINARY_DIR}/generated)
endfunction()
