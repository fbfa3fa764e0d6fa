// The dialog state zefhost prints with --dump and the dump step: every control of
// dialog 102 and page 103 in tab order, as the session left them.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "app/command_line.h"
#include "app/zefhost_session.h"
#include "host_run.h"

namespace {

// The dump's lines that describe controls (after the "Dialog" heading).
std::vector<std::string> controlLines(const std::string& out, const std::string& title) {
    // A control line starts with a digit (the control's id) or with '-' (a control with no id);
    // any other line ends the dump. The heading clears the list, so when several dumps have the
    // title the last one is returned. A title never printed gives an empty list.
    std::istringstream lines(out);
    std::vector<std::string> controls;
    std::string line;
    bool inDump = false;
    while (std::getline(lines, line)) {
        if (line == "Dialog \"" + title + "\":") {
            inDump = true;
            controls.clear();
        } else if (inDump && !line.empty() &&
                   (std::isdigit((unsigned char)line[0]) || line[0] == '-')) {
            controls.push_back(line);
        } else {
            inDump = false;
        }
    }
    return controls;
}

} // namespace

TEST(DialogDump, ExportDialogInTemplateOrderWithItsDefaults) {
    // --cancel closes the dialog without exporting, hence kExitCancelled. The indexes below count
    // the 37 control lines from 0 in tab order, each line giving id, text, kind, state and enabled
    // flag.
    HostRun run = zefhost({"export", "--dump", "--cancel", "unused.zef"});
    EXPECT_EQ(run.code, kExitCancelled) << run.err;
    std::vector<std::string> lines = controlLines(run.out, "ZEF Export Options");
    ASSERT_EQ(lines.size(), 37u) << run.out;
    EXPECT_EQ(lines[0], "1 \"OK\" default button - enabled");
    EXPECT_EQ(lines[1], "2 \"Cancel\" push button - enabled");
    EXPECT_EQ(lines[2], "1019 \"Export Normals\" check box unchecked enabled");
    EXPECT_EQ(lines[4], "1021 \"Export Materials\" check box checked enabled");
    // The default angle is expected with a decimal comma.
    EXPECT_EQ(lines[11], "1028 \"\" edit text=\"30,0\" enabled");
    EXPECT_EQ(lines[13], "- \"Angle:\" label - enabled");
    EXPECT_EQ(lines[22], "1043 \"Planar\" radio button checked enabled");
    EXPECT_EQ(lines[23], "1044 \"Cylindrical\" radio button unchecked enabled");
    EXPECT_EQ(lines[36], "1038 \"ApplyTwoSidedness\" check box unchecked enabled");
}

TEST(DialogDump, ShowsTheFlagsAsSetBeforeOk) {
    // Flags are applied before the dump. --map box moves the checked radio from Planar to Box, and
    // --angle shows in the edit exactly as given, "12.5", with no comma.
    HostRun run = zefhost({"export", "--dump", "--cancel", "--map", "box", "--flip-normals",
                           "--angle", "12.5", "unused.zef"});
    std::vector<std::string> lines = controlLines(run.out, "ZEF Export Options");
    ASSERT_EQ(lines.size(), 37u) << run.out;
    EXPECT_EQ(lines[21], "1030 \"Flip Normals\" check box checked enabled");
    EXPECT_EQ(lines[22], "1043 \"Planar\" radio button unchecked enabled");
    EXPECT_EQ(lines[27], "1047 \"Box\" radio button checked enabled");
    EXPECT_EQ(lines[11], "1028 \"\" edit text=\"12.5\" enabled");
}

TEST(DialogDump, SecondOpeningInASessionShowsTheRewrittenAngle) {
    // This runs in-process: out collects the output of both exports, and controlLines keeps the
    // dump of the second.
    std::ostringstream out, err;
    ZefhostSession session(out, err);
    ASSERT_TRUE(session.loadPlugin(ZEF_PLUGIN_PATH)) << err.str();
    std::string dir = testing::TempDir();
    Scenario first;
    // "#1026" names a control by its id. The first export checks Auto Smooth and types 45.5 into
    // the angle edit, then finishes with kExitOk.
    first.steps.push_back({ScenarioStep::Action::Check, "#1026", ""});
    first.steps.push_back({ScenarioStep::Action::Type, "#1028", "45.5"});
    ASSERT_EQ(session.exportScene(dir + "/dump_first.zef", first, false), kExitOk) << err.str();
    Scenario second;
    second.steps.push_back({ScenarioStep::Action::Dump, "", ""});
    // The second opening only dumps. The angle typed as 45.5 is expected back as "45,5", with Auto
    // Smooth still checked.
    ASSERT_EQ(session.exportScene(dir + "/dump_second.zef", second, true), kExitCancelled);
    std::vector<std::string> lines = controlLines(out.str(), "ZEF Export Options");
    ASSERT_EQ(lines.size(), 37u) << out.str();
    EXPECT_EQ(lines[9], "1026 \"Auto Smooth:\" check box checked enabled");
    EXPECT_EQ(lines[11], "1028 \"\" edit text=\"45,5\" enabled");
}

TEST(DialogDump, UtilityPageShowsCustomControls) {
    // The utility page's heading is "dialog 103", and --no-apply with --save still exits with
    // kExitOk. Its edits are custom edits, one of them empty.
    HostRun run = zefhost({"utility", "--dump", "--no-apply", "--angle", "7", "--save",
                           testing::TempDir() + "/dump_utility.json"});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    std::vector<std::string> lines = controlLines(run.out, "dialog 103");
    ASSERT_EQ(lines.size(), 37u) << run.out;
    EXPECT_EQ(lines[0], "1 \"Apply\" default button - enabled");
    EXPECT_EQ(lines[12], "1028 \"\" custom edit text=\"7\" enabled");
    EXPECT_EQ(lines[16], "1033 \"\" spinner - enabled");
    EXPECT_EQ(lines[26], "1195 \"\" custom edit text=\"\" enabled");
    EXPECT_EQ(lines[36], "1038 \"ApplyTwoSidedness\" check box unchecked enabled");
}

TEST(DialogDump, PicturesNeedRealWindows) {
    std::ostringstream out, err;
    ZefhostSession session(out, err);
    ASSERT_TRUE(session.loadPlugin(ZEF_PLUGIN_PATH));
    // A Snap step makes the export end with kExitUsage and writes the message to err.
    Scenario snap;
    snap.steps.push_back({ScenarioStep::Action::Snap, testing::TempDir() + "/none.png", ""});
    EXPECT_EQ(session.exportScene(testing::TempDir() + "/none.zef", snap, false), kExitUsage);
    EXPECT_NE(err.str().find("need real windows"), std::string::npos) << err.str();
}

TEST(DialogDump, WithoutADisplayTheWindowAndInteractiveAreErrors) {
    // Each command that would show a window fails with kExitUsage. Only those that open the main
    // window (no command, or open) also point to the help.
    for (std::vector<std::string> args : {std::vector<std::string>{},
                                          {"open", "scene.json"},
                                          {"export", "--interactive", "x.zef"},
                                          {"utility", "--interactive", "--save", "x.json"}}) {
        HostRun run = zefhost(args);
        EXPECT_EQ(run.code, kExitUsage);
        EXPECT_NE(run.err.find("works on Windows only"), std::string::npos) << run.err;
        // the window is what zefhost opens without a command: the help is where to go next
        const bool window = args.empty() || args[0] == "open";
        EXPECT_EQ(run.err.find("zefhost --help lists the commands") != std::string::npos, window)
            << run.err;
    }
}
