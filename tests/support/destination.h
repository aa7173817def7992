// Test helper shared by the test folders: where a point lies at a given distance and
// initial true bearing from another on a sphere of radius 3,440.065 NM (the
// destination-point formula), worked out here on its own so that the tests place
// stations independently of the code that measures them.
#pragma once

#include <cmath>
#include <numbers>

namespace pelyx::test_support {

inline constexpr double kEarthRadiusNm = 3440.065;

struct LatLon {
  double latitude;   // degrees, north positive
  double longitude;  // degrees, east positive
};

inline LatLon Destination(LatLon from, double bearingDeg, double distanceNm) {
  const double d = distanceNm / kEarthRadiusNm;
  const double theta = bearingDeg * std::numbers::pi / 180;
  const double phi1 = from.latitude * std::numbers::pi / 180;
  const double lambda1 = from.longitude * std::numbers::pi / 180;
  const double phi2 =
      std::asin(std::sin(phi1) * std::cos(d) + std::cos(phi1) * std::sin(d) * std::cos(theta));
  const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(d) * std::cos(phi1),
                                              std::cos(d) - std::sin(phi1) * std::sin(phi2));
  return {phi2 * 180 / std::numbers::pi, lambda2 * 180 / std::numbers::pi};
}

}  // namespace pelyx::test_support
