/*
 * A small colour value whose factories and helpers can all run at compile time. Components are
 * stored as given, without clamping to their range.
 */
#pragma once

namespace platform {

// A colour with straight (not premultiplied) components from 0 to 1.
struct Color {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    static constexpr Color rgba(double r, double g, double b, double a = 1.0) {
        return {r, g, b, a};
    }
    // A grey level, 0 black to 1 white.
    static constexpr Color gray(double white, double a = 1.0) { return {white, white, white, a}; }

    static constexpr Color clearColor() { return {0.0, 0.0, 0.0, 0.0}; }
    static constexpr Color blackColor() { return {0.0, 0.0, 0.0, 1.0}; }
    static constexpr Color whiteColor() { return {1.0, 1.0, 1.0, 1.0}; }
    static constexpr Color redColor() { return {1.0, 0.0, 0.0, 1.0}; }
    static constexpr Color yellowColor() { return {1.0, 1.0, 0.0, 1.0}; }
    static constexpr Color blueColor() { return {0.0, 0.0, 1.0, 1.0}; }

    // Replaces the alpha rather than multiplying it: 0.5 on a half-transparent colour stays 0.5.
    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
    // Looks at alpha alone, so a red with alpha 0 is clear yet not equal to clearColor().
    constexpr bool isClear() const { return alpha <= 0.0; }

    bool operator==(const Color&) const = default;
};

}  // namespace platform
