# Embeds the pictures of assets/ (every PNG below it) and the two fonts (the interface font
# and the monospace font of live values) into the user-interface library. The bytes are
# pulled in by the assembler (.incbin) from their absolute paths, so embedding costs no
# compile time; each file is also an object dependency of the generated source, so
# changing a picture or a font rebuilds it, and adding or removing a picture re-runs the
# configuration through the CONFIGURE_DEPENDS glob.
#
# Sets QUARVEN_ASSET_SOURCES: the generated source that defines embedded_asset()
# (src/app/assets.hpp).

set(QUARVEN_FONT_FILE
  "${CMAKE_CURRENT_SOURCE_DIR}/node_modules/@expo-google-fonts/montserrat/500Medium/Montserrat_500Medium.ttf")
if(NOT EXISTS "${QUARVEN_FONT_FILE}")
  message(FATAL_ERROR
    "The interface font Montserrat Medium is missing:\n  ${QUARVEN_FONT_FILE}\n"
    "It comes from the npm package @expo-google-fonts/montserrat: run scripts/install-deps.sh "
    "(or `npm ci` in ${CMAKE_CURRENT_SOURCE_DIR}) and configure again.")
endif()
set(QUARVEN_MONO_FONT_FILE
  "${CMAKE_CURRENT_SOURCE_DIR}/node_modules/@expo-google-fonts/jetbrains-mono/500Medium/JetBrainsMono_500Medium.ttf")
if(NOT EXISTS "${QUARVEN_MONO_FONT_FILE}")
  message(FATAL_ERROR
    "The monospace font JetBrains Mono Medium is missing:\n  ${QUARVEN_MONO_FONT_FILE}\n"
    "It comes from the npm package @expo-google-fonts/jetbrains-mono: run scripts/install-deps.sh "
    "(or `npm ci` in ${CMAKE_CURRENT_SOURCE_DIR}) and configure again.")
endif()

set(_quarven_assets_dir "${CMAKE_CURRENT_SOURCE_DIR}/assets")
file(GLOB_RECURSE _quarven_pictures CONFIGURE_DEPENDS RELATIVE "${_quarven_assets_dir}"
  "${_quarven_assets_dir}/*.png")
list(SORT _quarven_pictures)  # byte order, as the lookup's binary search expects
if(NOT _quarven_pictures)
  message(FATAL_ERROR "No pictures found in ${_quarven_assets_dir}: run scripts/render-assets.sh")
endif()

# One .incbin block per file. Paths are quoted for the assembler (backslashes and quotes
# escaped); the whole block sits in a raw string literal of the generated C++ source.
function(_quarven_incbin symbol file out_var)
  string(REPLACE "\\" "\\\\" _quoted "${file}")
  string(REPLACE "\"" "\\\"" _quoted "${_quoted}")
  set(${out_var}
    "    .globl ${symbol}\n    .hidden ${symbol}\n    .balign 16\n${symbol}:\n    .incbin \"${_quoted}\"\n${symbol}_end:\n    .byte 0\n    .balign 8\n    .globl ${symbol}_size\n    .hidden ${symbol}_size\n${symbol}_size:\n    .8byte ${symbol}_end - ${symbol}\n"
    PARENT_SCOPE)
endfunction()

set(QUARVEN_ASSET_ASM "")
set(QUARVEN_ASSET_DECLS "")
set(QUARVEN_ASSET_TABLE "")
set(_quarven_asset_files "${QUARVEN_FONT_FILE}" "${QUARVEN_MONO_FONT_FILE}")

_quarven_incbin(quarven_embedded_font "${QUARVEN_FONT_FILE}" _block)
string(APPEND QUARVEN_ASSET_ASM "${_block}")
string(APPEND QUARVEN_ASSET_DECLS
  "extern const unsigned char quarven_embedded_font[];\nextern const std::uint64_t quarven_embedded_font_size;\n")
_quarven_incbin(quarven_embedded_mono_font "${QUARVEN_MONO_FONT_FILE}" _block)
string(APPEND QUARVEN_ASSET_ASM "${_block}")
string(APPEND QUARVEN_ASSET_DECLS
  "extern const unsigned char quarven_embedded_mono_font[];\nextern const std::uint64_t quarven_embedded_mono_font_size;\n")

set(_index 0)
foreach(_picture IN LISTS _quarven_pictures)
  set(_symbol "quarven_embedded_${_index}")
  _quarven_incbin(${_symbol} "${_quarven_assets_dir}/${_picture}" _block)
  string(APPEND QUARVEN_ASSET_ASM "${_block}")
  string(APPEND QUARVEN_ASSET_DECLS
    "extern const unsigned char ${_symbol}[];\nextern const std::uint64_t ${_symbol}_size;\n")
  string(REPLACE "\\" "\\\\" _key "${_picture}")
  string(REPLACE "\"" "\\\"" _key "${_key}")
  string(APPEND QUARVEN_ASSET_TABLE "    {\"${_key}\", ${_symbol}, &${_symbol}_size},\n")
  list(APPEND _quarven_asset_files "${_quarven_assets_dir}/${_picture}")
  math(EXPR _index "${_index} + 1")
endforeach()

set(_quarven_generated "${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_assets.cpp")
# configure_file rewrites the source only when its text changes, so a re-configuration
# without new pictures does not rebuild it.
configure_file("${CMAKE_CURRENT_LIST_DIR}/embedded_assets.cpp.in" "${_quarven_generated}" @ONLY)
set_source_files_properties("${_quarven_generated}" PROPERTIES
  GENERATED TRUE
  OBJECT_DEPENDS "${_quarven_asset_files}")

set(QUARVEN_ASSET_SOURCES "${_quarven_generated}")
