# Compiler warnings and hardening.
#
# Warnings are on everywhere and the code builds without any; with
# VELTRANO_WERROR (on in CI) a new one stops the build. Aggregates with
# default member initialisers are meant to be written with only the leading
# fields.
option(VELTRANO_WERROR "Turn compiler warnings into errors (development builds; on in CI)" OFF)

# Position-independent executables, so the system can place the program at a
# random address. Must come before the first target.
include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE _pie_output LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  message(STATUS "PIE not supported by this tool chain: ${_pie_output}")
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
  if(VELTRANO_WERROR)
    add_compile_options(-Werror)
  endif()
  # Release builds: stack canaries, checked string and memory calls (they
  # need optimisation, which these configurations have) and a read-only
  # relocation table bound at start.
  set(_release "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${_release}:-fstack-protector-strong>"
                      "$<${_release}:-U_FORTIFY_SOURCE>"
                      "$<${_release}:-D_FORTIFY_SOURCE=2>")
  add_link_options("$<${_release}:LINKER:-z,relro,-z,now>")
endif()
