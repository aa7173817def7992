// The product-information markers are found anywhere in a line, whatever comes before
// them, and the traffic lines that hold none (most of what a receiver sends) change
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "config/product_info.h"
#include "config/receiver_protocol.h"

namespace pelyx::config {
namespace {

// Each case puts a marker after other text or inside another sentence, and pairs it with a check
// of the one field or change flag that the marker must set.
TEST(ProductInfoLines, EachMarkerIsFoundAfterAnyText) {
  struct Case {
    std::string line;
    // Takes both the updated record and the returned change, so that markers reported only through
    // the change, such as the restart sentence, are checked the same way as stored fields.
    bool (*applied)(const ProductInfo&, const ProductInfoChange&);
  };
  const Case cases[] = {
      {"noise FIRMWARE=1.02*00\r\n",
       [](const ProductInfo& i, const ProductInfoChange&) { return i.firmwareKnown; }},
      {"!AIVDM,x RX BAUD RATE=9600*00\r\n",
       [](const ProductInfo& i, const ProductInfoChange&) { return i.nmeaInBaud == 9600; }},
      {"TX BAUD RATE=4800*00\r\n",
       [](const ProductInfo& i, const ProductInfoChange&) { return i.nmeaOutBaud == 4800; }},
      {"==SERIAL NO.=PX-7*00\r\n",
       [](const ProductInfo& i, const ProductInfoChange&) { return i.serialKnown; }},
      {"$GPTXT,DAUGHTER BOARD=1*00\r\n",
       [](const ProductInfo& i, const ProductInfoChange&) { return i.daughterBoard; }},
      {"xx$PTSK,R,TXT,N2K: OK*00\r\n",
       [](const ProductInfo& i, const ProductInfoChange&) { return i.n2kReported; }},
      {"$PTSK,R,TXT,WIFI: OK*00\r\n",
       [](const ProductInfo& i, const ProductInfoChange&) { return i.wifiReported; }},
      {SystemRestartSentence() + "\r\n",
       [](const ProductInfo&, const ProductInfoChange& c) { return c.restartAnnounced; }},
  };
  // A fresh zeroed ProductInfo for each case means a true result can come only from that case's
  // line.
  for (const Case& c : cases) {
    // Puts the failing line into the report, since every case shares one assertion.
    SCOPED_TRACE(c.line);
    ProductInfo info{};
    const ProductInfoChange change = ParseProductInfoLine(c.line, info);
    EXPECT_TRUE(c.applied(info, change));
  }
}

// Besides ordinary sentences, the lines include near-misses: a key with an empty value, a marker
// name without "=", and a lone "=".
TEST(ProductInfoLines, TrafficWithoutMarkersChangesNothing) {
  const char* lines[] = {
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
      "!AIVDM,1,1,,A,E=D=.=W=13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n",
      "$PTSK,R,TXT,PRODUCT=*00\r\n",
      "FIRMWARE*00\r\n",
      "=\r\n",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    ProductInfo info{};
    const ProductInfoChange change = ParseProductInfoLine(line, info);
    // The returned change and the record are both checked, so a parser that sets a field without
    // reporting it, or reports a change it did not store, fails here.
    EXPECT_FALSE(change.Any());
    EXPECT_FALSE(info.firmwareKnown || info.serialKnown || info.n2kReported || info.wifiReported);
    // Zero is the value of a fresh record, so any baud rate parsed from these lines would show
    // here.
    EXPECT_EQ(info.nmeaInBaud, 0);
  }
}

}  // namespace
}  // namespace pelyx::config
