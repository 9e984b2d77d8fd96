# The three web hosts of the makers. Every URL the program builds starts with
# one of these; the defaults point at loopback so that a development build
# never talks to the outside world.
set(VELTRANO_SERVICE_HOST "http://127.0.0.1:8471" CACHE STRING "Service host: update files, mail endpoint, addon archives")
set(VELTRANO_BOARD_HOST "http://127.0.0.1:8472" CACHE STRING "Board host: community board pages")
set(VELTRANO_SECONDARY_BOARD_HOST "http://127.0.0.1:8473" CACHE STRING "Secondary board host: contributor mail")

# One generated header carries the three hosts into the code, so a host is
# changed in the cache and nowhere else. A trailing "/" would double the one
# that every URL path starts with.
foreach(_host VELTRANO_SERVICE_HOST VELTRANO_BOARD_HOST VELTRANO_SECONDARY_BOARD_HOST)
  string(REGEX REPLACE "/+$" "" ${_host}_TRIMMED "${${_host}}")
endforeach()
# The program refuses plain http to the service host and the secondary board
# host (updates, mail, addon archives) unless it is loopback; say so at
# configure time rather than at the first request.
foreach(_host VELTRANO_SERVICE_HOST VELTRANO_SECONDARY_BOARD_HOST)
  if(${_host}_TRIMMED MATCHES "^http://"
     AND NOT ${_host}_TRIMMED MATCHES "^http://(127\\.[0-9.]+|localhost|\\[::1\\])(:[0-9]+)?$")
    message(WARNING "${_host} (${${_host}}) is plain http to a remote host: "
                    "the program refuses to send requests there. Use https.")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/core/Hosts.h.in
               ${CMAKE_BINARY_DIR}/generated/core/Hosts.h @ONLY)
