// Port enumeration on a fake sysfs tree, the exclusive trial open on pseudo-terminals,
// the port list, and the automatic detection's rotation.
#include "link/ports.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "link/serial_posix.h"
#include "link/ui_dispatcher.h"
#include "tests/link/no_permission.h"
#include "tests/link/pty.h"

namespace pelyx::link {
namespace {

namespace fs = std::filesystem;
using test_support::PseudoTerminal;

// ---- Fakes --------------------------------------------------------------------------

// The port box as a window would start it, with marks that show what was never set.
struct FakeForm : PortForm {
  FakeForm() {
    autoPortText = "?";
    autoBaudText = "?";
    baudIndex = -1;
  }
};

// A platform with a scripted list of ports, some of which cannot be opened.
class FakeEnumerator : public PortEnumerator {
 public:
  // With `available` false it fails and leaves `names` as it was, as a failed sysfs scan does;
  // otherwise it hands back `present` in its scripted order, unsorted, so any sorting seen in the
  // results comes from the code under test.
  bool ListPorts(std::vector<std::string>& names) override {
    if (!available) return false;
    names = present;
    return true;
  }
  // Every name tried is recorded in order, and the trial fails only for names in `held`.
  bool TrialOpen(const std::string& name) override {
    tried.push_back(name);
    return !held.count(name);
  }
  bool available = true;
  std::vector<std::string> present;
  std::set<std::string> held;
  std::vector<std::string> tried;
};

// Open looks up `deviceName` as SetDeviceName stored it, so entries in `raising` and `absent` must
// be full device paths such as "/dev/ttyS5", not bare port names.
class FakePort : public DetectionPort {
 public:
  void Close() override {
    // With `stuckOpen` set, Close does nothing, which models a port that will not close for the
    // OpenPortByName test.
    if (!stuckOpen) open = false;
  }
  bool IsOpen() const override { return open; }
  void SetDeviceName(const std::string& name) override { deviceName = name; }
  void Open() override {
    // The throw comes before `open` changes; the detector test expects the formatted text "Error
    // opening port (Error: 5)" in the step's openError.
    if (raising.count(deviceName)) throw CommException("Error opening port (Error: %d)", 5);
    // An absent name leaves the port closed without an exception; only opens that succeed are
    // added to `opened`.
    open = !absent.count(deviceName);
    if (open) opened.push_back(deviceName);
  }
  void SetBaudRate(TBaudRate value) override { rate = value; }

  bool open = false;
  bool stuckOpen = false;
  std::string deviceName;
  TBaudRate rate = br9600;
  std::set<std::string> raising, absent;
  std::vector<std::string> opened;
};

// A sysfs tty class folder and a device folder under a temporary root.
class FakeTree {
 public:
  // mkdtemp rewrites the XXXXXX in `pattern` in place; when it fails `root_` stays empty and
  // Ready() reports it, which each test asserts before it adds entries.
  FakeTree() {
    char pattern[] = "/tmp/pelyx-ports-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) root_ = pattern;
    fs::create_directories(TtyClass());
    fs::create_directories(Dev());
  }
  ~FakeTree() {
    // The error_code form keeps the destructor from throwing, and the empty-root check keeps it
    // from removing anything when no temporary folder was made.
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }
  std::string TtyClass() const { return root_ + "/sys/class/tty"; }
  std::string Dev() const { return root_ + "/dev"; }

  // An entry; `device`: "link", "dir" or "" (none); `type`: the UART type attribute.
  void Add(const std::string& name, const std::string& device, const char* type = nullptr) {
    // A "link" device is a directory symlink into a sys/devices folder, as real sysfs has it;
    // "dir" is a plain folder. The enumeration test expects both kinds listed (ttyUSB10, ttyUSB2)
    // and entries without one (tty0, console, ptmx) left out.
    const fs::path entry = fs::path(TtyClass()) / name;
    fs::create_directories(entry);
    if (device == "link") {
      fs::create_directories(root_ + "/sys/devices/" + name);
      fs::create_directory_symlink(root_ + "/sys/devices/" + name, entry / "device");
    } else if (device == "dir") {
      fs::create_directories(entry / "device");
    }
    // The type is written with a trailing newline, as sysfs attributes read; the test expects "0"
    // to drop the entry while "4" and the unreadable "garbage" keep it.
    if (type != nullptr) std::ofstream(entry / "type") << type << "\n";
  }
  // A device file of the name that leads to `target` (a pseudo-terminal's path).
  void AddDevice(const std::string& name, const std::string& target) {
    // The name in the fake dev folder leads to a real pseudo-terminal, so the trial open works on
    // an actual terminal device.
    fs::create_symlink(target, fs::path(Dev()) / name);
  }
  bool Ready() const { return !root_.empty(); }

 private:
  std::string root_;
};

// ---- Names and order ----------------------------------------------------------------

TEST(DeviceName, NamesAndTypedPathsBothGiveTheDevicePath) {
  // Each pair is checked two ways: the name gives the path, and the path turned back into a name
  // gives the same path again, so the round trip holds for a pts subfolder and for a path outside
  // /dev.
  const std::pair<const char*, const char*> cases[] = {
      {"ttyUSB0", "/dev/ttyUSB0"},
      {"pts/3", "/dev/pts/3"},
      {"/dev/ttyACM1", "/dev/ttyACM1"},
      {"/tmp/receiver", "/tmp/receiver"},
  };
  for (const auto& [name, path] : cases) {
    EXPECT_EQ(DeviceName(name), path) << name;
    EXPECT_EQ(DeviceName(PortNameOfDevice(path)), path) << path;
  }
  PortLists lists;
  lists.OpenablePorts = {"ttyUSB0"};
  int asked = 0;
  auto ask = [&] {
    ++asked;
    return false;
  };
  // "/dev/ttyUSB0" matches the openable entry "ttyUSB0" once it is turned into a name, so the
  // result is 1 with no question; "/dev/ttyUSB1" is not openable, asks once, and the answer false
  // gives 2.
  EXPECT_EQ(ConfirmManualPort(lists, "/dev/ttyUSB0", ask), 1)
      << "the openable port, typed as a path";
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ConfirmManualPort(lists, "/dev/ttyUSB1", ask), 2);
  EXPECT_EQ(asked, 1);
}

TEST(NaturalLess, OrdersPortNamesByTheirNumbers) {
  const std::vector<std::string> expected = {"ttyACM0", "ttyACM1", "ttyS0",   "ttyS1",   "ttyS2",
                                             "ttyS10",  "ttyUSB0", "ttyUSB2", "ttyUSB10"};
  std::vector<std::string> names = expected;
  // The fixed seed 7 makes the 20 shuffles reproducible; every one must sort to `expected`, so
  // NaturalLess must order the names the same whatever the input order. As text, "ttyS10" would
  // come before "ttyS2"; compared by number it comes after.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(names.begin(), names.end(), random);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    ASSERT_EQ(names, expected);
  }
  // A name is never less than itself, as std::sort requires, and a name without digits sorts
  // before the same name with a number.
  EXPECT_FALSE(NaturalLess("ttyS1", "ttyS1"));
  EXPECT_TRUE(NaturalLess("ttyS", "ttyS0"));
}

// ---- Enumeration on sysfs -------------------------------------------------------------

TEST(SysfsPortEnumerator, ListsSerialDevicesInNaturalOrder) {
  FakeTree tree;
  ASSERT_TRUE(tree.Ready());
  tree.Add("ttyUSB10", "link");
  tree.Add("ttyS1", "link", "4");  // a UART that answered (16550A)
  tree.Add("ttyS0", "link", "4");
  tree.Add("ttyS2", "link", "0");  // legacy slot without a UART
  tree.Add("ttyS3", "link", "0");
  tree.Add("ttyUSB2", "dir");
  tree.Add("ttyACM0", "link");
  tree.Add("ttyUSB0", "link");
  tree.Add("tty0", "");  // virtual terminal
  tree.Add("console", "");
  tree.Add("ptmx", "");
  tree.Add("ttyAMA0", "link", "garbage");  // unreadable type: kept

  // The enumerator reads the fake class and dev folders given here. Of the 12 entries the test
  // expects 7: the two type-0 slots (ttyS2, ttyS3) and the three without a device (tty0, console,
  // ptmx) are left out, and the rest come in natural order.
  SysfsPortEnumerator sysfs(tree.TtyClass(), tree.Dev());
  PortLists lists;
  ASSERT_TRUE(EnumeratePorts(sysfs, lists));
  EXPECT_EQ(lists.FoundPorts, (std::vector<std::string>{"ttyACM0", "ttyAMA0", "ttyS0", "ttyS1",
                                                        "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
  EXPECT_EQ(lists.FoundPortCount(), 7);
}

TEST(SysfsPortEnumerator, MissingClassFolderKeepsTheLastList) {
  SysfsPortEnumerator sysfs("/nonexistent/pelyx/sys/class/tty", "/dev");
  std::vector<std::string> names = {"before"};
  // A failed scan returns false and leaves the caller's vector untouched.
  EXPECT_FALSE(sysfs.ListPorts(names));
  EXPECT_EQ(names, std::vector<std::string>{"before"});

  PortLists lists;
  lists.FoundPorts = {"ttyS0", "ttyUSB0"};
  lists.OpenablePorts = {"ttyUSB0"};
  FakeForm form;
  // After the failed scan the test expects the found list and the form's entries to keep the
  // earlier ports while the openable list is emptied, so no port is offered as openable without a
  // fresh trial.
  RescanPorts(sysfs, lists, form);
  EXPECT_EQ(lists.FoundPorts, (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
  EXPECT_TRUE(lists.OpenablePorts.empty());
  EXPECT_EQ(form.portItems, (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
}

// ---- The exclusive trial open ---------------------------------------------------------

TEST(SysfsPortEnumerator, TrialOpenOnPseudoTerminals) {
  FakeTree tree;
  ASSERT_TRUE(tree.Ready());
  PseudoTerminal freePty, lockedPty, heldPty;
  ASSERT_TRUE(freePty.Valid() && lockedPty.Valid() && heldPty.Valid());
  for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyS0", "ttyS1"}) {
    tree.Add(name, "link");
  }
  tree.AddDevice("ttyUSB0", freePty.Path());
  tree.AddDevice("ttyUSB1", lockedPty.Path());
  tree.AddDevice("ttyUSB2", heldPty.Path());
  // ttyS0 is in the class folder with no device file and ttyS1 has a regular file; both are
  // expected among the found ports but not the openable ones.
  std::ofstream(tree.Dev() + "/ttyS1") << "not a terminal";  // ttyS0 has no device file

  // Another program holds ttyUSB1 with a lock; this program holds ttyUSB2 open itself.
  const int other = ::open(lockedPty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const int ours = posix::OpenExclusive(heldPty.Path().c_str());
  ASSERT_GE(ours, 0);

  SysfsPortEnumerator ports(tree.TtyClass(), tree.Dev());
  PortLists lists;
  FakeForm form;
  // Only ttyUSB0 is expected to pass the trial: ttyUSB1 is locked, ttyUSB2 is held through
  // OpenExclusive, and the two ttyS entries have no terminal behind them.
  RescanPorts(ports, lists, form);
  EXPECT_EQ(lists.FoundPorts,
            (std::vector<std::string>{"ttyS0", "ttyS1", "ttyUSB0", "ttyUSB1", "ttyUSB2"}));
  EXPECT_EQ(lists.OpenablePorts, std::vector<std::string>{"ttyUSB0"});
  EXPECT_EQ(form.portItems, lists.FoundPorts);  // held ports are still listed

  // The trial leaves the free port as it found it: it opens again, exclusively.
  const int again = posix::OpenExclusive(freePty.Path().c_str());
  EXPECT_GE(again, 0);
  posix::CloseExclusive(again);

  // Once released, both held ports are openable at the next probe.
  ::close(other);
  posix::CloseExclusive(ours);
  ProbePorts(ports, lists);
  EXPECT_EQ(lists.OpenablePorts, (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
  // The test expects a name climbing out of the dev folder with ".." to fail the trial.
  EXPECT_FALSE(ports.TrialOpen("../ttyUSB0"));
}

TEST(SysfsPortEnumerator, TrialOpenTellsAPortWithoutPermissionFromABusyOne) {
  PseudoTerminal freePty, lockedPty;
  test_support::UnpermittedPort unpermitted;
  ASSERT_TRUE(freePty.Valid() && lockedPty.Valid() && unpermitted.Valid());
  const int other = ::open(lockedPty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  SysfsPortEnumerator ports("/nonexistent", "/dev");
  // substr(5) strips "/dev/" from a pty path such as "/dev/pts/N", giving the name the enumerator
  // joins back onto its dev root "/dev"; the class root is not used by the trial.
  auto name = [](const std::string& path) { return path.substr(5); };  // "pts/N"
  // The error codes tell the cases apart: 0 for a free port, EWOULDBLOCK for one locked elsewhere,
  // ENOENT for a pts number that does not exist.
  EXPECT_EQ(ports.TrialOpenError(name(freePty.Path())), 0);
  EXPECT_EQ(ports.TrialOpenError(name(lockedPty.Path())), EWOULDBLOCK);
  EXPECT_EQ(ports.TrialOpenError("pts/999999"), ENOENT);
  // Only with the rights of nobody (as root) or on a mode-0000 node (as another user) does the
  // open give EACCES, and TrialOpen then fails.
  unpermitted.AsUnprivileged([&] {
    EXPECT_EQ(ports.TrialOpenError(name(unpermitted.Path())), EACCES);
    EXPECT_FALSE(ports.TrialOpen(name(unpermitted.Path())));
  });
  ::close(other);
}

TEST(OpenFailureCause, NamesTheGroupThatOwnsTheDeviceForAPermissionFailure) {
  test_support::UnpermittedPort port;
  ASSERT_TRUE(port.Valid());
  EventQueueDispatcher ui;
  TComm comm(ui);
  comm.SetDeviceName(port.Path());
  // The open runs with reduced rights, but the failure and its errno are read afterwards with
  // normal rights, so `comm` must keep LastOpenError past the call.
  port.AsUnprivileged([&] { comm.Open(); });
  EXPECT_FALSE(comm.IsOpen());
  EXPECT_EQ(comm.LastOpenError(), EACCES);
  // The message names the group read from the node by UnpermittedPort, so it holds whether that
  // group is dialout or another.
  EXPECT_EQ(OpenFailureCause(port.Path(), comm.LastOpenError()),
            "Permission denied: add your user to the group " + port.GroupName() + ", which owns " +
                port.Path() + ", then log in again");
  // Other failures have nothing to add.
  for (int error : {ENOENT, EBUSY, ENOTTY, EWOULDBLOCK}) {
    EXPECT_EQ(OpenFailureCause(port.Path(), error), "") << error;
  }
  // After an open that works the error is cleared.
  PseudoTerminal free;
  ASSERT_TRUE(free.Valid());
  // The same TComm object is reused, so this shows that an open that succeeds resets LastOpenError
  // to 0 instead of keeping the earlier EACCES.
  comm.SetDeviceName(free.Path());
  comm.Open();
  EXPECT_TRUE(comm.IsOpen());
  EXPECT_EQ(comm.LastOpenError(), 0);
  comm.Close();
}

// ---- The port list --------------------------------------------------------------------

TEST(RescanPorts, FillsThePortListAndBoundsTheLists) {
  struct Case {
    const char* name;
    std::vector<std::string> present;
    std::set<std::string> held;
    std::vector<std::string> items;
    std::string text;
    std::vector<std::string> openable;
  };
  // Each case starts with a "stale" entry in the form to show that RescanPorts replaces the
  // entries rather than appending. In "three ports" the entries come sorted, the text shows the
  // first, ttyACM3, and the held ttyS0 is listed but not openable; with no ports the only entry
  // and the text are "N/A".
  const std::vector<Case> cases = {
      {"three ports",
       {"ttyUSB1", "ttyS0", "ttyACM3"},
       {"ttyS0"},
       {"ttyACM3", "ttyS0", "ttyUSB1"},
       "ttyACM3",
       {"ttyACM3", "ttyUSB1"}},
      {"no port", {}, {}, {"N/A"}, "N/A", {}},
      {"all held", {"ttyS0"}, {"ttyS0"}, {"ttyS0"}, "ttyS0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnumerator platform;
    platform.present = c.present;
    platform.held = c.held;
    PortLists lists;
    FakeForm form;
    form.portItems = {"stale"};
    RescanPorts(platform, lists, form);
    EXPECT_EQ(form.portItems, c.items);
    EXPECT_EQ(form.portText, c.text);
    EXPECT_EQ(lists.OpenablePorts, c.openable);
  }

  FakeEnumerator many;
  // The 600 names arrive from ttyUSB599 down to ttyUSB0. The found list keeps ttyUSB0 to
  // ttyUSB511, so sorting comes before cutting at 512; the openable list stops at 256 and ends at
  // ttyUSB255.
  for (int i = 0; i < 600; ++i) many.present.push_back("ttyUSB" + std::to_string(599 - i));
  PortLists lists;
  FakeForm form;
  RescanPorts(many, lists, form);
  ASSERT_EQ(lists.FoundPortCount(), 512);
  EXPECT_EQ(lists.FoundPorts.front(), "ttyUSB0");
  EXPECT_EQ(lists.FoundPorts.back(), "ttyUSB511");
  ASSERT_EQ(lists.OpenablePortCount(), 256);
  EXPECT_EQ(lists.OpenablePorts.back(), "ttyUSB255");
}

TEST(SwitchConnectionMode, ShowsThePageOfTheMode) {
  FakeEnumerator platform;
  platform.present = {"ttyS0", "ttyUSB0"};
  PortLists lists;
  FakeForm form;
  // Switching to automatic mode is expected to show the auto page with both auto texts set to "",
  // replacing the "?" marks.
  SwitchConnectionMode(true, platform, lists, form);
  EXPECT_TRUE(form.autoPage);
  EXPECT_EQ(form.autoPortText, "");
  EXPECT_EQ(form.autoBaudText, "");
  // Back in manual mode the first port and the first baud entry (index 0, replacing the -1 mark)
  // are expected.
  SwitchConnectionMode(false, platform, lists, form);
  EXPECT_FALSE(form.autoPage);
  EXPECT_EQ(form.portText, "ttyS0");
  EXPECT_EQ(form.baudIndex, 0);
}

TEST(PrepareAutoDetection, ShowsTheFirstOpenablePortOrNA) {
  struct Case {
    const char* name;
    std::set<std::string> held;
    std::string port, baud;
  };
  const Case cases[] = {
      {"first found is held", {"ttyS0"}, "ttyUSB0", "115200"},
      {"all free", {}, "ttyS0", "115200"},
      {"none openable", {"ttyS0", "ttyUSB0"}, "N/A", "N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnumerator platform;
    // The ports are given unsorted; after sorting ttyS0 comes first, so only when ttyS0 is held
    // does ttyUSB0 show, and with none openable both texts read "N/A".
    platform.present = {"ttyUSB0", "ttyS0"};
    platform.held = c.held;
    PortLists lists;
    FakeForm form;
    PrepareAutoDetection(platform, lists, form);
    EXPECT_EQ(form.autoPortText, c.port);
    EXPECT_EQ(form.autoBaudText, c.baud);
  }
}

TEST(ConfirmManualPort, AsksOnlyForPortsThatCannotBeOpened) {
  struct Case {
    const char* chosen;
    bool answer;
    int result;
    int asked;
  };
  // All cases share one set of lists: an openable port gives 1 without asking; a port found but
  // not openable, and "N/A", ask once, and the answer picks 1 (yes) or 2 (no).
  const Case cases[] = {{"ttyUSB0", false, 1, 0},
                        {"ttyS0", true, 1, 1},
                        {"ttyS0", false, 2, 1},
                        {"N/A", false, 2, 1}};
  PortLists lists;
  lists.FoundPorts = {"ttyS0", "ttyUSB0"};
  lists.OpenablePorts = {"ttyUSB0"};
  for (const Case& c : cases) {
    int asked = 0;
    EXPECT_EQ(ConfirmManualPort(lists, c.chosen,
                                [&] {
                                  ++asked;
                                  return c.answer;
                                }),
              c.result)
        << c.chosen;
    EXPECT_EQ(asked, c.asked) << c.chosen;
  }
}

// ---- The detection ------------------------------------------------------------------

TEST(AutoDetectTickLimit, TwentyTicksOrThreePerPortPlusTwo) {
  // Three ticks per port plus two passes 20 only above six ports: 6 ports gives 20, 7 gives 23, 8
  // gives 26.
  const std::pair<int, int> cases[] = {{0, 20}, {1, 20}, {3, 20}, {6, 20}, {7, 23}, {8, 26}};
  for (auto [ports, limit] : cases) EXPECT_EQ(AutoDetectTickLimit(ports), limit) << ports;
}

// Each Step passes the current tick, notes the ticks at which the callback is asked to send a
// query, and stores each opened port under its tick.
struct Detection {
  PortLists lists;
  FakePort port;
  FakeForm form;
  AutoDetector detector;
  std::vector<int> queryTicks;
  std::map<int, std::string> opens;  // tick -> port opened
  int tick = 0;

  AutoDetector::StepResult Step(bool identified = false) {
    const int now = tick++;
    auto result = detector.Step(now, identified, lists, port, form, [&] {
      queryTicks.push_back(now);
      return false;  // a query on a port without the receiver
    });
    if (!result.openedPort.empty()) opens[now] = result.openedPort;
    return result;
  }
};

TEST(AutoDetector, RotatesThroughTheOpenablePorts) {
  Detection d;
  d.lists.OpenablePorts = {"ttyS3", "ttyS5", "ttyS9"};
  // Ticks 0 to 20: each port is held for three ticks, so opens fall at 0, 3, 6 and wrap to ttyS3
  // at 9 and 18; queries go out at each opening tick and two ticks later, which is why 20 is the
  // last one.
  for (int i = 0; i <= 20; ++i) d.Step();
  EXPECT_EQ(d.opens, (std::map<int, std::string>{{0, "ttyS3"},
                                                 {3, "ttyS5"},
                                                 {6, "ttyS9"},
                                                 {9, "ttyS3"},
                                                 {12, "ttyS5"},
                                                 {15, "ttyS9"},
                                                 {18, "ttyS3"}}));
  EXPECT_EQ(d.queryTicks, (std::vector<int>{0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20}));
  // The port gets the device path, not the bare name, and the rate 115200, matching the form's
  // auto texts.
  EXPECT_EQ(d.port.deviceName, "/dev/ttyS3");
  EXPECT_EQ(d.port.rate, br115200);
  EXPECT_EQ(d.form.autoPortText, "ttyS3");
  EXPECT_EQ(d.form.autoBaudText, "115200");
}

TEST(AutoDetector, AnswerOnTheSecondPortStopsTheRotation) {
  Detection d;
  d.lists.OpenablePorts = {"ttyS3", "ttyS5", "ttyS9"};
  for (int i = 0; i < 5; ++i) d.Step();
  // From tick 5 a reply is reported: no further port is opened and no query goes out, so ttyS5,
  // opened at tick 3, stays open.
  for (int i = 0; i < 6; ++i) {
    const auto result = d.Step(true);
    EXPECT_TRUE(result.openedPort.empty());
    EXPECT_EQ(result.queriesSent, 0);
  }
  EXPECT_EQ(d.port.opened, (std::vector<std::string>{"/dev/ttyS3", "/dev/ttyS5"}));
  EXPECT_TRUE(d.port.IsOpen());
  EXPECT_EQ(d.port.deviceName, "/dev/ttyS5");
  EXPECT_EQ(d.form.autoPortText, "ttyS5");
}

TEST(AutoDetector, RaisingOpenMovesOnToTheNextPort) {
  Detection d;
  d.lists.OpenablePorts = {"ttyS3", "ttyS5", "ttyS9"};
  d.port.raising = {"/dev/ttyS5"};
  d.port.absent = {"/dev/ttyS9"};
  std::vector<std::string> errors;
  for (int i = 0; i < 12; ++i) {
    const auto result = d.Step();
    if (!result.openError.empty()) errors.push_back(std::to_string(i) + " " + result.openError);
  }
  EXPECT_EQ(errors, std::vector<std::string>{"3 Error opening port (Error: 5)"});
  // ttyS5 raised at tick 3 (no query), ttyS9 would not open at tick 6 (queried all the
  // same), ttyS3 again at tick 9.
  EXPECT_EQ(d.opens, (std::map<int, std::string>{{0, "ttyS3"}, {9, "ttyS3"}}));
  // Of the eight query ticks a clean run would give (0, 2, 3, 5, 6, 8, 9, 11), only 3 is missing:
  // the throw skips the opening query, and tick 5 still queries.
  EXPECT_EQ(d.queryTicks, (std::vector<int>{0, 2, 5, 6, 8, 9, 11}));
}

TEST(AutoDetector, RestartsAtTickZeroAndSurvivesAShrinkingList) {
  Detection d;
  d.lists.OpenablePorts = {"ttyS3", "ttyS5", "ttyS9"};
  for (int i = 0; i < 7; ++i) d.Step();
  // Seven steps (ticks 0 to 6) open the three ports at 0, 3 and 6, leaving the cursor at 3.
  EXPECT_EQ(d.detector.AutoPortCursor(), 3);
  d.lists.OpenablePorts = {"ttyUSB0"};  // a rescan while detecting
  d.tick = 9;
  // With the list shrunk to one port the cursor at 3 is past its end, yet tick 9 is expected to
  // open ttyUSB0.
  d.Step();
  EXPECT_EQ(d.opens[9], "ttyUSB0");
  d.lists.OpenablePorts = {"ttyS3", "ttyS5"};
  d.tick = 0;  // a new attempt
  d.Step();
  EXPECT_EQ(d.opens[0], "ttyS3");

  d.lists.OpenablePorts.clear();
  d.tick = 3;
  // With nothing openable a step opens nothing and sends no query.
  const auto result = d.Step();
  EXPECT_TRUE(result.openedPort.empty());
  EXPECT_EQ(result.queriesSent, 0);
}

// A start port given for the next attempt: its rotation begins there when the port is
// openable, then goes on in the list's order; the attempt after it begins at the first
// port again.
TEST(AutoDetector, StartsTheNextAttemptAtTheGivenPortOnce) {
  struct Case {
    const char* name;
    std::string start;
    std::map<int, std::string> opens;
  };
  const Case cases[] = {
      {"the second port", "ttyS5", {{0, "ttyS5"}, {3, "ttyS9"}, {6, "ttyS3"}}},
      {"the last port", "ttyS9", {{0, "ttyS9"}, {3, "ttyS3"}, {6, "ttyS5"}}},
      {"a port no longer openable", "ttyUSB0", {{0, "ttyS3"}, {3, "ttyS5"}, {6, "ttyS9"}}},
      {"none", "", {{0, "ttyS3"}, {3, "ttyS5"}, {6, "ttyS9"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Detection d;
    d.lists.OpenablePorts = {"ttyS3", "ttyS5", "ttyS9"};
    // Eight steps cover the openings at ticks 0, 3 and 6. A start port that is not in the openable
    // list, or an empty one, falls back to the first port, and the later run from tick 0 starts at
    // ttyS3 again.
    d.detector.StartAt(c.start);
    for (int i = 0; i < 8; ++i) d.Step();
    EXPECT_EQ(d.opens, c.opens);
    d.opens.clear();
    d.tick = 0;  // the next attempt
    d.Step();
    EXPECT_EQ(d.opens, (std::map<int, std::string>{{0, "ttyS3"}}));
  }
}

TEST(OpenPortByName, DoesNotOpenWhileTheOldPortStaysOpen) {
  FakePort port;
  FakeForm form;
  port.open = true;
  port.deviceName = "/dev/ttyS0";
  port.stuckOpen = true;
  // While the old port will not close, the open is refused and the device name is left as it was;
  // once Close works, the new path is set and the form's text shows the name.
  EXPECT_FALSE(OpenPortByName("ttyUSB0", form, port));
  EXPECT_EQ(port.deviceName, "/dev/ttyS0");
  port.stuckOpen = false;
  EXPECT_TRUE(OpenPortByName("ttyUSB0", form, port));
  EXPECT_EQ(port.deviceName, "/dev/ttyUSB0");
  EXPECT_EQ(PortNameOfDevice(port.deviceName), "ttyUSB0");
  // A name without the "/dev/" prefix comes back unchanged.
  EXPECT_EQ(PortNameOfDevice("Com2"), "Com2");
  EXPECT_EQ(form.portText, "ttyUSB0");
}

// The port box as plain data: an entry chosen or a name typed.
TEST(PortBox, SelectionAndTypedTextFollowTheEntries) {
  PortForm box;
  box.AddPortItem("ttyS0");
  box.AddPortItem("ttyUSB0");
  box.SelectPortItem(1);
  EXPECT_EQ(box.portIndex, 1);
  EXPECT_EQ(box.PortText(), "ttyUSB0");
  // An index past the last entry is ignored, keeping both the index and the text.
  box.SelectPortItem(2);  // no such entry: nothing changes
  EXPECT_EQ(box.portIndex, 1);
  EXPECT_EQ(box.PortText(), "ttyUSB0");
  // Text that equals an entry selects it; other text gives index -1 but is kept and returned by
  // PortText.
  box.SetPortText("ttyS0");
  EXPECT_EQ(box.portIndex, 0) << "a text that names an entry selects it";
  box.SetPortText("/dev/receiver");
  EXPECT_EQ(box.portIndex, -1) << "a typed name is no entry";
  EXPECT_EQ(box.PortText(), "/dev/receiver");
  box.ClearPortItems();
  EXPECT_TRUE(box.portItems.empty());
  EXPECT_EQ(box.portIndex, -1);

  box.SelectBaudItem(0);
  EXPECT_EQ(box.BaudText(), "115200");
  // kBaudRateEntryCount is one past the last valid index, so the selection stays at 0.
  box.SelectBaudItem(kBaudRateEntryCount);  // outside the list: kept
  EXPECT_EQ(box.baudIndex, 0);
}

}  // namespace
}  // namespace pelyx::link
