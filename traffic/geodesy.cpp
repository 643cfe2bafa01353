#include "traffic/geodesy.h"

#include <cmath>

namespace {

// WGS-84 terms in the precision the traffic code has always used (b is rounded to 0.1 mm).
constexpr double kSemiMinorAxis = 6356752.3142;               // b, metres
constexpr double kOneMinusFlattening = 0.9966471893352525;    // 1 - f
constexpr double kFlattening = 0.0033528106647474805;         // f
constexpr double kFlatteningOver16 = 0.00020955066654671753;  // f / 16
constexpr double kSquaredAxesDifference = 272331606681.9453;  // a^2 - b^2, square metres
constexpr double kSemiMinorAxisSquared = 40408299984087.055;  // b^2, square metres

// The refinement of sigma stops once a pass changes it by no more than this (about 6 micrometres
// on the ground)...
constexpr double kSigmaTolerance = 1e-12;
// ...or after this many passes. Each pass shrinks the change several hundredfold, so real input
// needs two to five. The bound matters when sigma is so large (a report years old) that one step of
// its floating-point spacing exceeds the tolerance and the change can never fall below it.
constexpr int kMaxSigmaPasses = 20;

// Angular distance on the auxiliary sphere and the terms that go with it.
struct SigmaTerms {
    double sigma;
    double sinSigma;
    double cosSigma;
    double cos2SigmaM;  // cos(2 sigma_m); sigma_m reaches from the equator crossing to mid-line
};

// Fixed-point refinement of sigma from its first estimate s / (b A). The trig terms returned are
// those of the last pass, computed from the sigma that pass started with.
SigmaTerms refineSigma(double firstEstimate, double sigma1, double B) {
    SigmaTerms terms{firstEstimate, 0.0, 0.0, 0.0};
    for (int pass = 1;; ++pass) {
        const double started = terms.sigma;
        terms.cos2SigmaM = std::cos(2.0 * sigma1 + started);
        terms.sinSigma = std::sin(started);
        terms.cosSigma = std::cos(started);
        const double c2m = terms.cos2SigmaM;
        const double deltaSigma =
            B * terms.sinSigma *
            (c2m + B / 4.0 *
                       (terms.cosSigma * (2.0 * c2m * c2m - 1.0) -
                        B / 6.0 * c2m * (4.0 * terms.sinSigma * terms.sinSigma - 3.0) *
                            (4.0 * c2m * c2m - 3.0)));
        terms.sigma = firstEstimate + deltaSigma;
        // Written so that a NaN change ends the loop as well.
        const bool settled = !(std::abs(terms.sigma - started) > kSigmaTolerance);
        if (settled || pass == kMaxSigmaPasses) return terms;
    }
}

}  // namespace

platform::Coordinate newLocationAtDistance(platform::Coordinate start, double distance,
                                           double bearingInRadians) {
    const double phi1 = start.latitude * kDegreesToRadians;
    const double lambda1 = start.longitude * kDegreesToRadians;
    const double sinAlpha1 = std::sin(bearingInRadians);
    const double cosAlpha1 = std::cos(bearingInRadians);

    // Reduced latitude U1 of the start.
    const double tanU1 = kOneMinusFlattening * std::tan(phi1);
    const double cosU1 = 1.0 / std::sqrt(1.0 + tanU1 * tanU1);
    const double sinU1 = tanU1 * cosU1;

    // sigma1: angular distance on the auxiliary sphere from the geodesic's equator crossing to the
    // start.
    const double sigma1 = std::atan2(tanU1, cosAlpha1);
    // alpha: azimuth of the geodesic where it crosses the equator.
    const double sinAlpha = cosU1 * sinAlpha1;
    const double cosSqAlpha = 1.0 - sinAlpha * sinAlpha;
    const double uSq = cosSqAlpha * kSquaredAxesDifference / kSemiMinorAxisSquared;
    const double A = 1.0 + uSq / 16384.0 * (4096.0 + uSq * (-768.0 + uSq * (320.0 - 175.0 * uSq)));
    const double B = uSq / 1024.0 * (256.0 + uSq * (-128.0 + uSq * (74.0 - 47.0 * uSq)));

    const SigmaTerms t = refineSigma(distance / (kSemiMinorAxis * A), sigma1, B);

    const double x = sinU1 * t.sinSigma - cosU1 * t.cosSigma * cosAlpha1;
    const double phi2 = std::atan2(sinU1 * t.cosSigma + cosU1 * t.sinSigma * cosAlpha1,
                                   kOneMinusFlattening * std::sqrt(sinAlpha * sinAlpha + x * x));
    const double lambda =
        std::atan2(t.sinSigma * sinAlpha1, cosU1 * t.cosSigma - sinU1 * t.sinSigma * cosAlpha1);
    const double C =
        kFlatteningOver16 * cosSqAlpha * (4.0 + kFlattening * (4.0 - 3.0 * cosSqAlpha));
    const double L =
        lambda - (1.0 - C) * kFlattening * sinAlpha *
                     (t.sigma + C * t.sinSigma *
                                    (t.cos2SigmaM +
                                     C * t.cosSigma * (2.0 * t.cos2SigmaM * t.cos2SigmaM - 1.0)));

    return {phi2 * kRadiansToDegrees, (lambda1 + L) * kRadiansToDegrees};
}
