# Regenerates the pictures into OUTPUT and fails unless every file matches the
# committed copy in COMMITTED byte for byte.
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
execute_process(COMMAND ${GENERATOR} ${SOURCES} ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_pictures failed: ${result}")
endif()
set(stale "")
foreach(name pictures.cpp idle.ico dragging.ico app.ico crosshair.cur)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${name} ${COMMITTED}/${name}
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale ${name})
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "resources/generated is stale (${stale}): regenerate it, see resources/README.md")
endif()


# The cursor as Windows reads it: a cursor directory (type 2) whose entry is
# 32x32 with the hot spot (15, 16), and a centre pixel that inverts the screen
# (AND 1, XOR 1). The image starts at offset 22: a 40-byte header, 2 colours,
# then bottom-up rows of 4 bytes, XOR mask before AND mask.
file(READ ${OUTPUT}/crosshair.cur cursor HEX)
string(SUBSTRING "${cursor}" 0 24 directory)
if(NOT directory STREQUAL "000002000100202002000f00")
  message(FATAL_ERROR "crosshair.cur: not a 32x32 cursor with hot spot (15, 16): ${directory}")
endif()
function(pixel_bit offset out)
  math(EXPR at "(${offset}) * 2")
  string(SUBSTRING "${cursor}" ${at} 2 hex)
  math(EXPR bit "0x${hex} & 0x01")  # x = 15: the last bit of the row's second byte
  set(${out} ${bit} PARENT_SCOPE)
endfunction()
pixel_bit("22 + 40 + 8 + (31 - 16) * 4 + 1" xor_bit)
pixel_bit("22 + 40 + 8 + 128 + (31 - 16) * 4 + 1" and_bit)
if(NOT xor_bit EQUAL 1 OR NOT and_bit EQUAL 1)
  message(FATAL_ERROR "crosshair.cur: the hot spot does not invert (AND ${and_bit}, XOR ${xor_bit})")
endif()
