// What a person does with the installed objects, through `arvos shell` on a host the real
// installer installed: an event made from a template, moved, a place deleted with its class's
// record, the calendar opened, and an event left behind by the uninstallation still deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/arvos_command.h"
#include "tests/support/setup_program.h"

namespace {

using testing_support::Outcome;
using testing_support::SetupProgram;
using Json = nlohmann::ordered_json;
using Words = std::vector<std::string>;

class E2eDesktopCommands : public SetupProgram {
 protected:
  Json ArvosJson(const Words& words) {
    Json json = Json::parse(Arvos(words), nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << "not JSON from arvos";
    return json;
  }

  // The handle of the object titled `title` of class `className`; 0 when there is none.
  unsigned Handle(const std::string& className, const std::string& title) {
    for (const Json& o : ArvosJson({"shell", "objects", "--json"}))
      if (o["class"] == className && o["title"] == title) return o["handle"].get<unsigned>();
    return 0;
  }

  // An event made on the desktop from the template titled `title`, moved into `folder`.
  void Make(const std::string& title, const std::string& folder) {
    ArvosJson({"shell", "create", "--from", std::to_string(Handle("OvEvent", title)), folder, "--json"});
  }

  std::vector<std::string> PlaceKeys() {
    std::vector<std::string> keys;
    Json profile = ArvosJson({"profile", "dump", "--json"});
    if (profile.contains("Ovani:PlaceHandles"))
      for (const auto& [key, value] : profile["Ovani:PlaceHandles"].items()) keys.push_back(key);
    return keys;
  }
};

TEST_F(E2eDesktopCommands, TheInstalledObjectsByHand) {
  RunSetup({"/USELIBPATH"});
  unsigned lunch = Handle("OvEvent", "Lunch");
  ASSERT_NE(lunch, 0u);

  Json made = ArvosJson({"shell", "create", "--from", std::to_string(lunch), "<OVANI_EVENTSFOLDER>", "--json"});
  EXPECT_EQ(made["class"], "OvEvent");
  EXPECT_EQ(made["title"], "Lunch");
  EXPECT_EQ(made["location"], "<OVANI_EVENTSFOLDER>");
  EXPECT_EQ(made["setup"], "STARTTIME=12:00;ENDTIME=13:00;PLACE=Restaurant") << "the template's mark is not copied";
  EXPECT_EQ(made["objectId"], nullptr);
  std::string event = std::to_string(made["handle"].get<unsigned>());

  Json moved = ArvosJson({"shell", "move", event, "<DS_DESKTOP>", "--json"});
  EXPECT_EQ(moved["location"], "<DS_DESKTOP>");

  // A deleted place leaves its class's record: the destroyed hook ran.
  std::size_t places = PlaceKeys().size();
  ASSERT_GT(places, 0u);
  Arvos({"shell", "delete", std::to_string(Handle("OvPlace", "Office"))});
  EXPECT_EQ(PlaceKeys().size(), places - 1);
  EXPECT_EQ(Handle("OvPlace", "Office"), 0u);

  EXPECT_EQ(ArvosJson({"shell", "open", "<OVANI_CALENDAR>", "--json"})["open"], true);

  // Opening a template makes an event of its own on the desktop; the template stays.
  Json opened = ArvosJson({"shell", "open", std::to_string(lunch), "--json"});
  EXPECT_EQ(opened["class"], "OvEvent");
  EXPECT_EQ(opened["title"], "Lunch");
  EXPECT_EQ(opened["location"], "<DS_DESKTOP>");
  EXPECT_NE(opened["handle"], lunch);
  EXPECT_EQ(Handle("OvEvent", "Lunch"), lunch) << "the template stays";
  Arvos({"shell", "delete", std::to_string(opened["handle"].get<unsigned>())});

  // The uninstallation leaves the event a person made; its class is gone, so it cannot open,
  // but it can still be deleted.
  RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;yes"}});
  EXPECT_EQ(Handle("OvEvent", "Lunch"), std::stoul(event));
  Outcome open = testing_support::RunArvos({"shell", "open", event});
  EXPECT_EQ(open.status, 1);
  EXPECT_NE(open.err.find("its class OvEvent is not registered"), std::string::npos) << open.err;
  Arvos({"shell", "delete", event});
  EXPECT_EQ(Handle("OvEvent", "Lunch"), 0u);
}

// The installation opens only its folder; opening the calendar afterwards shows its window,
// which the headless display closes unless an answer does, and the command then ends.
TEST_F(E2eDesktopCommands, OpeningTheCalendarShowsItsWindowUntilItCloses) {
  Outcome install = RunSetup({"/USELIBPATH"});
  ASSERT_EQ(install.status, 0);
  for (const std::string& line : install.transcript) EXPECT_EQ(line.find("dialog 300 "), std::string::npos) << line;
  Make("Lunch", "<OVANI_EVENTSFOLDER>");
  struct Case {
    const char* object;
    const char* answers;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"<OVANI_CALENDAR>", "",
       {"dialog 300 \"Ovani Calendar\" shown", "default: close request", "dialog 300 \"Ovani Calendar\" dismissed (2)"}},
      {"<OVANI_CALENDAR>", "press:1",
       {"dialog 300 \"Ovani Calendar\" shown", "action press:1", "dialog 300 \"Ovani Calendar\" dismissed (1)"}},
      {"<OVANI_CALENDARTODO>", "key:escape",
       {"dialog 300 \"Ovani To-Do List\" shown", "action key:escape",
        "dialog 300 \"Ovani To-Do List\" dismissed (2)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " " + c.answers);
    Outcome open = testing_support::RunArvos({"shell", "open", c.object, "--json"},
                                             {{"ARVOS_ANSWERS", c.answers}, {"ARVOS_TODAY", "2026-12-18"}});
    EXPECT_EQ(open.status, 0);
    EXPECT_EQ(open.transcript, c.lines);
    Json shown = Json::parse(open.out, nullptr, false);
    ASSERT_FALSE(shown.is_discarded()) << open.out;
    EXPECT_EQ(shown["open"], true);
  }
}

TEST_F(E2eDesktopCommands, WhatCannotBeDoneIsSaidAndChangesNothing) {
  RunSetup({"/USELIBPATH"});
  const std::string lunch = std::to_string(Handle("OvEvent", "Lunch"));
  struct Case {
    Words words;
    const char* said;
  } const cases[] = {
      {{"shell", "create", "--from", "<OVANI_CALENDAR>"}, "is no template"},
      {{"shell", "create", "--from", lunch, "<OVANI_CALENDAR>"}, "'<OVANI_CALENDAR>' is no folder"},
      {{"shell", "create", "--from", "<NOBODY>"}, "no object '<NOBODY>'"},
      {{"shell", "move", "<OVANI_INSTALLFOLDER>", "<OVANI_PLACESFOLDER>"}, "cannot move into itself or a folder it holds"},
      {{"shell", "move", "<OVANI_INSTALLFOLDER>", "<OVANI_INSTALLFOLDER>"}, "cannot move into itself"},
      {{"shell", "move", "<DS_DESKTOP>", "<OVANI_PLACESFOLDER>"}, "the desktop cannot move"},
      {{"shell", "move", lunch, lunch}, "is no folder"},
      {{"shell", "delete", "<DS_DESKTOP>"}, "the desktop cannot be deleted"},
      {{"shell", "delete", "4294967296"}, "no object '4294967296'"},
      {{"shell", "delete", "4295032832"}, "no object '4295032832'"},  // 2^32 past the desktop's handle
      {{"shell", "open", "0"}, "no object '0'"},
  };
  const std::string before = Arvos({"shell", "objects", "--json"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Outcome r = testing_support::RunArvos(c.words);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(Arvos({"shell", "objects", "--json"}), before);
}

}  // namespace
