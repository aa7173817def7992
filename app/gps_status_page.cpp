/*
 * Builds the GPS STATUS page's widgets at fixed positions and copies a views::GpsStatusView into
 * them. The constructor puts the earth picture inside PanelSatelliteMap, with the sky plot on the
 * same panel painting over that picture. It then adds ten read-only labelled edits, and the SNR
 * chart with its caption label at the page's right edge. ShowTexts and ShowSatellites read the
 * view's texts, bars and sky positions. PlaceSatelliteCaption re-anchors the caption to wherever
 * the chart now sits.
 */
#include "app/gps_status_page.h"

#include <QFrame>
#include <QLabel>

#include <utility>

#include "views/gps_status.h"
#include "views/paint_satellite_chart.h"
#include "views/snr_chart.h"

namespace pelyx::app {

GpsStatusPage::GpsStatusPage(QWidget* page, const TImageList& earth) : TabSheetGpsStatus(page) {
  // The sky plot at the top left, the fields beside and below it, the SNR chart on the
  // right.
  PanelSatelliteMap = new QFrame(page);
  PanelSatelliteMap->setObjectName("PanelSatelliteMap");
  PanelSatelliteMap->setGeometry(4, 4, 198, 200);
  ImageGpsMap = NewImage("ImageGpsMap", PanelSatelliteMap, 198, 200);
  ImageGpsMap->move(0, 0);
  // The first picture of `earth` is the starting background. The contents are scaled so the
  // 200x200 picture fills the 198x200 label.
  ImageGpsMap->setPixmap(earth.Picture(0));
  ImageGpsMap->setScaledContents(true);

  struct Field {
    TLabeledEdit** edit;
    const char* name;
    const char* caption;
    QRect place;
  };
  // Each row gives the member to fill, its object name, its caption and its place. The loop writes
  // each new edit through that pointer. Five edits form a column at x 208 beside the plot; the
  // rest form rows at y 226 and y 270 below it.
  const Field fields[] = {
      {&lblEdtGpsUtcDate, "lblEdtGpsUtcDate", "UTC Date", {208, 20, 90, 20}},
      {&lblEdtGpsUtcTime, "lblEdtGpsUtcTime", "UTC Time", {208, 60, 90, 20}},
      {&lblEdtGpsFixMode, "lblEdtGpsFixMode", "Fix Mode", {208, 100, 90, 20}},
      {&lblEdtGpsNoSV_InView, "lblEdtGpsNoSV_InView", "Satellites in view", {208, 140, 90, 20}},
      {&lblEdtGpsNoSV_InUse, "lblEdtGpsNoSV_InUse", "Satellites in use", {208, 180, 90, 20}},
      {&lblEdtGpsLat, "lblEdtGpsLat", "Latitude", {4, 226, 96, 20}},
      {&lblEdtGpsLon, "lblEdtGpsLon", "Longitude", {104, 226, 96, 20}},
      {&lblEdtHdop, "lblEdtHdop", "HDOP", {208, 226, 90, 20}},
      {&lblEdtGpsSOG, "lblEdtGpsSOG", "SOG", {4, 270, 96, 20}},
      {&lblEdtGpsCOG, "lblEdtGpsCOG", "COG", {104, 270, 96, 20}},
  };
  for (const Field& field : fields) {
    *field.edit =
        new TLabeledEdit(field.name, field.caption, page, TLabeledEdit::LabelPosition::kAbove);
    (*field.edit)->setGeometry(field.place);
    (*field.edit)->setReadOnly(true);
  }

  SatelliteMap = new views::TPaintSatelliteChart(PanelSatelliteMap);
  SatelliteMap->setObjectName("SatelliteMap");
  // The sky plot is given ImageGpsMap as its background, so its markers are drawn over the earth
  // picture.
  SatelliteMap->SetBackground(ImageGpsMap);

  Chart1 = new views::TSnrChart(page);
  Chart1->setObjectName("Chart1");
  // The chart is right-aligned on the page: x = kPageWidth - 409 - 2, which leaves a 2-pixel
  // margin.
  Chart1->setGeometry(kPageWidth - 409 - 2, 0, 409, 320);
  Chart1->SetShowAxisTitle(false);  // lblSatelliteID names the axis
  lblSatelliteID = NewLabel("lblSatelliteID", "Satellite ID", page);
  lblSatelliteID->setAlignment(Qt::AlignCenter);
  // The caption spans the chart's width and sits 20 pixels above the chart's bottom edge, inside
  // the area where the chart's own axis title would have been.
  lblSatelliteID->setGeometry(Chart1->x(), Chart1->y() + Chart1->height() - 20, Chart1->width(),
                              18);
}

void GpsStatusPage::ShowTexts(const views::GpsStatusView& view) {
  const views::GpsStatusTexts& t = view.Texts();
  const std::pair<TLabeledEdit*, const std::string*> fields[] = {
      {lblEdtGpsUtcDate, &t.utcDate},  {lblEdtGpsUtcTime, &t.utcTime},
      {lblEdtGpsLat, &t.latitude},     {lblEdtGpsLon, &t.longitude},
      {lblEdtGpsSOG, &t.sog},          {lblEdtGpsCOG, &t.cog},
      {lblEdtGpsFixMode, &t.fixMode},  {lblEdtGpsNoSV_InView, &t.inView},
      {lblEdtGpsNoSV_InUse, &t.inUse}, {lblEdtHdop, &t.hdop},
  };
  for (const auto& [edit, text] : fields) {
    // Each text is read as UTF-8. Only edits whose text differs are set, so unchanged fields are
    // not rewritten.
    const QString value = QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
    if (edit->text() != value) edit->setText(value);
  }
}

void GpsStatusPage::ShowSatellites(const views::GpsStatusView& view) {
  Chart1->SetBars(view.Bars());
  SatelliteMap->ShowMarkers(view.Sky());
}

void GpsStatusPage::PlaceSatelliteCaption() {
  // Keeps the caption's x and recomputes its y from the chart's current geometry, with the same
  // 20-pixel offset the constructor uses.
  lblSatelliteID->move(lblSatelliteID->x(), Chart1->y() + Chart1->height() - 20);
}

}  // namespace pelyx::app
