# SPDX-License-Identifier: MIT
# The tools/ sources of a batch's conversion on threads (batch_threads.h): over the
# core's C interface alone, with no kit, app or platform header, so that tests/threads/
# builds them with the core and nothing else.
set(PW_TOOL_IN_PROCESS_SOURCES
  batch_threads.cpp core_commands.cpp core_picture.cpp flic_ahead.cpp frame_saver.cpp gif_input.cpp input_bytes.cpp
  json_text.cpp output_format.cpp reader_limits.cpp report.cpp signal_cleanup.cpp std_streams.cpp thumbnail_image.cpp
  thumbnail_scaler.cpp thumbnail_size.cpp)
list(TRANSFORM PW_TOOL_IN_PROCESS_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
