# SPDX-License-Identifier: GPL-3.0-or-later
# Every source of the program but main.cpp, folder by folder. A new file goes
# into its folder's list: nothing is picked up by itself.
set(TORVELIN_SOURCES
  # app/: start-up order, the single window instances, quit
  app/forms.cpp
  app/forms.h
  app/startup.cpp
  app/startup.h
  app/window_system.cpp
  app/window_system.h

  # canvas/: the canvas window Form1
  canvas/eraser_picture.cpp
  canvas/eraser_picture.h
  canvas/form1.cpp
  canvas/form1.h
  canvas/form1_mouse.cpp
  canvas/form1_timers.cpp

  # palette/: the tool palette Form2
  palette/form2.cpp
  palette/form2.h
  palette/form2_save_tool.cpp
  palette/form2_text_tool.cpp
  palette/form2_tools.cpp

  # selection/: the selection window Form1A, the capture into it, Module1
  selection/capture_screen.cpp
  selection/capture_screen.h
  selection/form1a.cpp
  selection/form1a.h
  selection/form1a_mouse.cpp
  selection/module1.cpp
  selection/module1.h

  # save/: the save dialog Form3 and the preview Form5
  save/form3.cpp
  save/form3.h
  save/form5.cpp
  save/form5.h

  # text/: the text dialog Form4
  text/form4.cpp
  text/form4.h

  # platform/: the forms runtime on Qt
  platform/bmp_writer.cpp
  platform/bmp_writer.h
  platform/clipboard.cpp
  platform/clipboard.h
  platform/colour.cpp
  platform/colour.h
  platform/common_dialog.cpp
  platform/common_dialog.h
  platform/control_compose.cpp
  platform/control_compose.h
  platform/controls.cpp
  platform/font_preload.cpp
  platform/picture_box_border.cpp
  platform/controls.h
  platform/font_preload.h
  platform/icons.cpp
  platform/icons.h
  platform/device_pixels.cpp
  platform/device_pixels.h
  platform/display_check.cpp
  platform/display_check.h
  platform/event_watch.cpp
  platform/event_watch.h
  platform/frame_pacing.cpp
  platform/frame_pacing.h
  platform/frozen_pixels.cpp
  platform/frozen_pixels.h
  platform/geometry.cpp
  platform/geometry.h
  platform/message_box.cpp
  platform/message_box.h
  platform/native_screen.cpp
  platform/native_screen.h
  platform/off_thread.cpp
  platform/off_thread.h
  platform/parallel_copy.cpp
  platform/parallel_copy.h
  platform/picture_history.cpp
  platform/pointer_reader.cpp
  platform/pointer_reader.h
  platform/picture_history.h
  platform/process_end.cpp
  platform/process_end.h
  platform/qt_screen_source.cpp
  platform/qt_screen_source.h
  platform/random.cpp
  platform/random.h
  platform/raster.cpp
  platform/raster.h
  platform/raster_circles.cpp
  platform/raster_copies.cpp
  platform/raster_target.cpp
  platform/rounding.h
  platform/screen_capture.cpp
  platform/screen_capture.h
  platform/screen_source.h
  platform/screen_sources.cpp
  platform/screen_sources.h
  platform/session_bus.cpp
  platform/session_bus.h
  platform/shown_pixels.cpp
  platform/shown_pixels.h
  platform/surface.cpp
  platform/surface.h
  platform/surface_buffers.cpp
  platform/surface_buffers.h
  platform/surface_drawing.cpp
  platform/surface_expose.cpp
  platform/surface_input.cpp
  platform/surface_paint.cpp
  platform/surface_present.cpp
  platform/tile_mask.cpp
  platform/tile_mask.h
  platform/timer.cpp
  platform/timer.h
  platform/window_arrangement.h
  platform/window_arrangements.cpp
  platform/window_buffer.cpp
  platform/window_buffer.h
  platform/window_present.cpp
  platform/window_present.h
  platform/window_frame.cpp
  platform/window_frame.h
  platform/window_presence.cpp
  platform/window_presence.h
  platform/window_stack.cpp
  platform/window_stack.h

  # platform/x11/: everything that speaks to an X server
  platform/x11/area_grab.cpp
  platform/x11/area_grab.h
  platform/x11/connection.cpp
  platform/x11/connection.h
  platform/x11/lost_display.cpp
  platform/x11/monitors.cpp
  platform/x11/monitors.h
  platform/x11/pointer_events.cpp
  platform/x11/pointer_events.h
  platform/x11/resources.cpp
  platform/x11/resources.h
  platform/x11/session.h
  platform/x11/shared_pictures.cpp
  platform/x11/shared_pictures.h
  platform/x11/early_grab.cpp
  platform/x11/early_grab.h
  platform/x11/unchanged_screen.cpp
  platform/x11/unchanged_screen.h
  platform/x11/visual_colours.cpp
  platform/x11/visual_colours.h
  platform/x11/window_hints.cpp
  platform/x11/window_hints.h
  platform/x11/x11_pointer_reader.cpp
  platform/x11/x11_screen_source.cpp
  platform/x11/x11_window_arrangement.cpp
  platform/x11/x11_window_presenter.cpp

  # platform/wayland/: everything that speaks to a Wayland compositor
  platform/wayland/cover_layer.cpp
  platform/wayland/cover_layer.h
  platform/wayland/layer_buffers.cpp
  platform/wayland/layer_buffers.h
  platform/wayland/layer_children.cpp
  platform/wayland/layer_children.h
  platform/wayland/layer_pacer.cpp
  platform/wayland/layer_pacer.h
  platform/wayland/frame_layer.cpp
  platform/wayland/frame_layer.h
  platform/wayland/frame_paint.cpp
  platform/wayland/frame_paint.h
  platform/wayland/full_screen_front.cpp
  platform/wayland/full_screen_front.h
  platform/wayland/host_activation.cpp
  platform/wayland/host_activation.h
  platform/wayland/host_frame.cpp
  platform/wayland/host_frame.h
  platform/wayland/kwin_source.cpp
  platform/wayland/kwin_source.h
  platform/wayland/portal_source.cpp
  platform/wayland/portal_source.h
  platform/wayland/screen_host.cpp
  platform/wayland/screen_host.h
  platform/wayland/screencopy_source.cpp
  platform/wayland/screencopy_source.h
  platform/wayland/session.h
  platform/wayland/stale_area.cpp
  platform/wayland/stale_area.h
  platform/wayland/wayland_connection.cpp
  platform/wayland/wayland_connection.h
  platform/wayland/wayland_display.cpp
  platform/wayland/wayland_display.h
  platform/wayland/wayland_screen_source.cpp
)
list(TRANSFORM TORVELIN_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
