// The two pictures of the status window, drawn at run time so that no image
// file has to travel with the program.
#pragma once

#include <cairo.h>

namespace ui::art {

// A receipt printer with a slip coming out, filling width x height pixels.
// The caller destroys the surface.
cairo_surface_t* DrawPrinter(int width, int height);

// The program's mark: a receipt on a blue disc, size x size pixels; also the
// window icon. The caller destroys the surface.
cairo_surface_t* DrawLogo(int size);

}  // namespace ui::art
