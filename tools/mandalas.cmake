# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The two mandala pictures the program flashes, drawn by the project's own
# generator into the program folder. They are made again only when the
# generator changes.
add_executable(make_mandalas ${CMAKE_CURRENT_LIST_DIR}/make_mandalas.cpp)
# Qt writes the icons as PNG files.
target_link_libraries(make_mandalas PRIVATE velmora_jpeg_encoder Qt6::Gui)
# Optimised in every configuration: unoptimised, drawing the pictures takes a minute.
target_compile_options(make_mandalas PRIVATE -O2)

set(VELMORA_MANDALAS ${VELMORA_PROGRAM_DIR}/mandals/1.jpg ${VELMORA_PROGRAM_DIR}/mandals/2.jpg)
add_custom_command(
  OUTPUT ${VELMORA_MANDALAS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_PROGRAM_DIR}/mandals
  COMMAND make_mandalas ${VELMORA_MANDALAS}
  DEPENDS make_mandalas
  COMMENT "Drawing the mandalas"
  VERBATIM)
add_custom_target(velmora_pictures ALL DEPENDS ${VELMORA_MANDALAS})
# The install rules ship them too.
set(VELMORA_MANDALAS ${VELMORA_MANDALAS} PARENT_SCOPE)
