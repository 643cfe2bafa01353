#pragma once

// Cairo glue shared by this layer's .cpp files; never included by a public header, so Cairo
// stays out of the rest of the program.

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image.h"

namespace platform {

// The state behind a DrawingContext. The Cairo context is made on first use, so a canvas that is
// never drawn on never allocates its pixels.
struct DrawingContext::Impl {
    struct Colors {
        Color fill = Color::blackColor();
        Color stroke = Color::blackColor();
    };

    explicit Impl(std::function<cairo_t*()> make) : make_(std::move(make)) {}
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    cairo_t* cairo();
    bool hasDrawn() const { return cairo_ != nullptr; }
    // Lets go of the Cairo context, its surface and its state, as if nothing had been drawn.
    void startOver();

    Colors colors;
    std::vector<Colors> savedColors;

private:
    std::function<cairo_t*()> make_;
    cairo_t* cairo_ = nullptr;
};

struct DrawingContextAccess {
    static DrawingContext make(std::function<cairo_t*()> createCairo) {
        return DrawingContext(std::make_unique<DrawingContext::Impl>(std::move(createCairo)));
    }
    static DrawingContext::Impl& impl(DrawingContext& context) { return *context.impl_; }
    static const DrawingContext::Impl& impl(const DrawingContext& context) {
        return *context.impl_;
    }
};

// Owns a Cairo surface reference.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A surface over an image's pixels, for reading only; the image must outlive it.
SurfacePtr surfaceReading(const Image& image);

// A copy of an ARGB32 image surface's pixels as an image; nullopt, with a log line naming
// `what`, when the surface is in error or has no pixels.
std::optional<Image> imageFromSurface(cairo_surface_t* surface, double scale, const char* what);

void setSourceColor(cairo_t* cairo, Color color);

}  // namespace platform
