#pragma once
// Pictures of the shell (window and notification-area icons) as GdkPixbufs.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/context.h"
#include "platform/gtk/gobject_ref.h"

namespace sorv::platform::gtk {

// A pixbuf that owns a copy of the pixels; empty when the image is malformed.
inline GRef<GdkPixbuf> pixbuf_from_rgba(const config::RgbaImage& image) {
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  if (image.width == 0 || image.height == 0 || image.rgba.size() != stride * image.height) return {};
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                static_cast<int>(image.height), static_cast<int>(stride));
  g_bytes_unref(bytes);
  return GRef<GdkPixbuf>::adopt(pixbuf);
}

}  // namespace sorv::platform::gtk
