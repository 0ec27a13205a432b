# Writes the text of IN into OUT as a C++ raw string literal, so that the
# program carries schema.sql without reading it at run time.
file(READ "${IN}" content)
string(FIND "${content}" ")schema\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter )schema\"")
endif()
file(WRITE "${OUT}.tmp" "R\"schema(${content})schema\"\n")
file(RENAME "${OUT}.tmp" "${OUT}")
