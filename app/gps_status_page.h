// The GPS STATUS page: the sky plot over the earth picture, the fix's fields (UTC date
// and time, position, SOG, COG, fix mode, satellites in view and in use, HDOP) and the
// SNR chart. It shows what the GPS status view computes.
#pragma once

#include "app/widgets.h"

class QFrame;
class QLabel;

namespace pelyx::views {
class GpsStatusView;
class TPaintSatelliteChart;
class TSnrChart;
}  // namespace pelyx::views

namespace pelyx::app {

class GpsStatusPage final {
 public:
  // Builds the page on `page`; `earth` holds the earth pictures under the sky plot.
  GpsStatusPage(QWidget* page, const TImageList& earth);
  GpsStatusPage(const GpsStatusPage&) = delete;
  GpsStatusPage& operator=(const GpsStatusPage&) = delete;

  // The fields as `view` has them (only those whose text changed are set).
  void ShowTexts(const views::GpsStatusView& view);
  // The SNR bars and the sky plot's markers as `view` has them.
  void ShowSatellites(const views::GpsStatusView& view);
  // The chart's axis caption kept at the chart's foot.
  void PlaceSatelliteCaption();

  QWidget* TabSheetGpsStatus;
  TLabeledEdit* lblEdtGpsUtcDate;
  TLabeledEdit* lblEdtGpsUtcTime;
  TLabeledEdit* lblEdtGpsLat;
  TLabeledEdit* lblEdtGpsLon;
  TLabeledEdit* lblEdtGpsSOG;
  TLabeledEdit* lblEdtGpsCOG;
  TLabeledEdit* lblEdtGpsFixMode;
  TLabeledEdit* lblEdtGpsNoSV_InView;
  TLabeledEdit* lblEdtGpsNoSV_InUse;
  TLabeledEdit* lblEdtHdop;
  views::TSnrChart* Chart1;
  QLabel* lblSatelliteID;
  QFrame* PanelSatelliteMap;
  QLabel* ImageGpsMap;
  views::TPaintSatelliteChart* SatelliteMap;  // the sky plot drawn over ImageGpsMap
};

}  // namespace pelyx::app
