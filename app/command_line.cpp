// Parsing and running zefhost command lines and session scripts.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "app/command_line.h"
#include "app/info_command.h"
#include "app/zefhost_session.h"
#include "scenes/scene_loader.h"

namespace {
// Set through setPersonFrontEnd; while it is null, open and every --interactive command end with
// kNoDisplayError and the bad-command-line code.
const PersonFrontEnd* personFrontEnd = nullptr;

// What one parsed command line asks for.
struct Request {
    // Bound only outside scripts; when empty, runLine and the info command fall back to
    // defaultPluginPath().
    std::string plugin;
    // Set by load or open, or by runParsed from the positionals; empty keeps the session's current
    // scene, except that load with no file loads the demo scene.
    std::string scene;
    std::string out;
    // Filled by utility --save or by a script's save command; empty means the utility's result is
    // not saved.
    std::string save;
    // Shared by open --play and run SCRIPT; for run, empty or - reads standard input.
    std::string script;
    std::string stepsFile;
    std::vector<std::string> select;
    // Shared by info, export and utility: only one subcommand is parsed per line, so they never
    // mix. For export it holds [SCENE] OUT, so back() is always the output.
    std::vector<std::string> positionals;
    bool cancel = false;
    bool quiet = false;
    bool noApply = false;
    bool keepGoing = false;
    bool dump = false;
    bool interactive = false;
    // Each set registers its dialog flags on its subcommand through addTo, and runParsed turns the
    // set that fits the command into Scenario steps.
    DialogOptionFlags exportFlags;
    DialogOptionFlags utilityFlags;
};

// Printed under the top-level help; isFailure counts 3 and 4 as outcomes, not failures.
const char* kExitCodesHelp = "Exit codes: 0 done, 1 the export or save failed, 2 bad command line, "
                             "scene or plug-in, 3 cancelled, 4 nothing to export.\n";

const char* kDialogFlagsHelp =
    "Each flag acts on the dialog as a user would: --NAME checks a box, --no-NAME clears it, "
    "a text flag types into its edit, --map clicks a radio button. What is not given stays as "
    "the dialog opens: the defaults at first, then the last confirmed choices of the session.\n";

const char* kStepsHelp =
    "Also play these steps on the dialog, after the flags, one per line: click TARGET, "
    "check TARGET, uncheck TARGET, up TARGET, down TARGET (a spinner's arrows), "
    "type TARGET TEXT, enter, escape, dump (print the controls), snap FILE.png (a picture of "
    "the dialog, Windows only); TARGET is #ID or a caption; # starts a comment line";

const char* kDumpHelp =
    "Print every control of the dialog, in tab order, once the flags and steps are set: id, "
    "caption, kind, checked state or text, enabled state";

const char* kInteractiveHelp =
    "Show the dialog to the person at the display once the flags are set, instead of pressing "
    "the buttons (Windows only)";

const char* kNoDisplayError =
    "needs a person at a display: the host window and --interactive: this works on Windows only";

// Whether path names an existing file whose extension is not .zef (any case): when it is
// the only file an export names, the person most likely meant it as the scene to export.
bool wouldOverwriteAScene(const std::string& path) {
    // The error_code overload answers false instead of throwing for a missing or unreadable path.
    // Example: export model.obj with model.obj on disk is refused; export new.zef, or an existing
    // old.zef, is not.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && lowerExtension(path) != ".zef";
}

// Whether output is the file scene names (through any link) and is no .zef, so that an
// export would write over the scene it reads; a .zef read back may be exported again in
// place.
bool isSameSceneFile(const std::string& scene, const std::string& output) {
    // equivalent reports false when either path does not exist, so a new output never matches.
    // Example: export a.obj a.obj is refused, while export a.zef a.zef goes on.
    std::error_code error;
    return std::filesystem::equivalent(scene, output, error) && lowerExtension(output) != ".zef";
}

// The steps of a --steps file, appended to steps; false with a message on err.
bool readStepsFile(const std::string& path, Scenario& steps, std::ostream& err) {
    std::ifstream in(path);
    if (!in) {
        err << "zefhost: cannot open steps file '" << path << "'\n";
        return false;
    }
    // Reads the whole file into one string, which parseScenario takes together with path for its
    // messages.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FileError error;
    std::optional<Scenario> parsed = parseScenario(text, path, error);
    if (!parsed) {
        err << "zefhost: " << error.message() << "\n";
        return false;
    }
    // Appended, not replaced, so the flag steps already in steps play first, as the --steps help
    // promises.
    steps.steps.insert(steps.steps.end(), parsed->steps.begin(), parsed->steps.end());
    return true;
}

// Builds the command-line parser; inScript adds the commands of session scripts.
std::unique_ptr<CLI::App> makeParser(Request& r, bool inScript) {
    // A fresh parser is built for every line and binds its options straight into r, so nothing
    // from one script line carries over to the next.
    auto app = std::make_unique<CLI::App>(
        "zefhost: a stand-in modelling host for the zefexp plug-in (zefexp.dle).\n"
        "Without a scene file it uses its embedded demo scene.",
        "zefhost");
    app->footer(kExitCodesHelp);
    // Exactly one command per line; a bare zefhost gets open added by runZefhost before it reaches
    // here.
    app->require_subcommand(1, 1);
    // In a script the session already holds the plug-in and its quiet setting, so these options
    // exist only on a single command line.
    if (!inScript) {
        app->add_option("--plugin", r.plugin,
                        "The plug-in to load (default: zefexp.dle beside zefhost, in plugins/ "
                        "there or in ../lib/zefexp/plugins/)");
        app->add_flag("--quiet", r.quiet,
                      "Show no progress on stderr (shown only on a terminal, for work past half "
                      "a second)");
    }

    CLI::App* info = app->add_subcommand(
        "info", "Show what the plug-in offers, as a host's plug-in manager does");
    info->add_option("PLUGIN", r.positionals,
                     "The plug-in file (default: zefexp.dle beside zefhost, in plugins/ there or "
                     "in ../lib/zefexp/plugins/)")
        ->expected(0, 1);

    CLI::App* exportCommand = app->add_subcommand(
        "export", "Export the scene to a ZEF file through the plug-in's options dialog: the flags "
                  "are set in the dialog as a user would, then OK is pressed");
    // One or two files: runParsed reads a single one as OUT and two as SCENE OUT.
    exportCommand
        ->add_option("files", r.positionals,
                     "[SCENE] OUT: the scene file (default: the demo scene, or the session's "
                     "scene) and the ZEF file to write. So that no scene is written over, an "
                     "existing file named alone must be a .zef, and OUT may be SCENE itself "
                     "only when it is a .zef")
        ->expected(1, 2)
        ->required()
        ->type_name("[SCENE] OUT");
    exportCommand->add_option(
        "--select", r.select,
        "Select this node before the export (repeatable; replaces the scene's selection)");
    exportCommand->add_flag("--cancel", r.cancel, "Press Cancel instead of OK");
    exportCommand->add_option("--steps", r.stepsFile, kStepsHelp)->type_name("FILE");
    exportCommand->add_flag("--dump", r.dump, kDumpHelp);
    exportCommand->add_flag("--interactive", r.interactive, kInteractiveHelp);
    r.exportFlags.addTo(*exportCommand, DialogKind::Export);
    exportCommand->footer(kDialogFlagsHelp);

    CLI::App* utility = app->add_subcommand(
        "utility", "Open the ZEFX Utility, set the flags on its page as a user would, press "
                   "Apply, then Close");
    utility
        ->add_option("SCENE", r.positionals,
                     "The scene file (default: the demo scene, or the session's scene)")
        ->expected(0, 1);
    utility->add_option("--select", r.select,
                        "Select this node first (repeatable; replaces the scene's selection)");
    utility->add_option("--save", r.save, "Save the changed scene to this scene file");
    utility->add_option("--steps", r.stepsFile, kStepsHelp)->type_name("FILE");
    utility->add_flag("--dump", r.dump, kDumpHelp);
    utility->add_flag("--interactive", r.interactive, kInteractiveHelp);
    utility->add_flag(
        "--no-apply", r.noApply,
        "Only set the page and press Close (the choices are kept for the next opening)");
    r.utilityFlags.addTo(*utility, DialogKind::Utility);
    utility->footer(kDialogFlagsHelp);
    // A one-shot command runs on a session that runLine destroys on return, so without --save the
    // changed scene would be lost; in a script a later save command can write it.
    if (!inScript) utility->get_option("--save")->required();

    // Scripts get scene and history commands but neither open nor run, so a script cannot start
    // another script.
    if (inScript) {
        CLI::App* load = app->add_subcommand("load", "Load a scene file (no file: the demo scene)");
        load->add_option("SCENE", r.scene, "The scene file");
        CLI::App* select = app->add_subcommand(
            "select", "Replace the selection with these nodes (none: clear it)");
        select->add_option("NAME", r.select, "Node names");
        app->add_subcommand("undo", "Undo the last undoable step");
        app->add_subcommand("redo", "Redo the last undone step");
        CLI::App* save = app->add_subcommand("save", "Save the scene to a scene file");
        save->add_option("OUT", r.save, "The scene file to write")->required();
    } else {
        CLI::App* open = app->add_subcommand(
            "open", "Open the host window (Windows), with this scene file; zefhost without a "
                    "command opens it with the demo scene");
        open->add_option("SCENE", r.scene, "The scene file");
        open->add_option("--play", r.script,
                         "Play this window script: select, select+, menu, dialog, page, snap, "
                         "close, one step per line")
            ->type_name("FILE");
        CLI::App* run = app->add_subcommand(
            "run", "Run a session script: one command per line (load, select, export, utility, "
                   "undo, redo, save, info), with the plug-in loaded once");
        run->add_option("SCRIPT", r.script, "The script file, or - for standard input (default)");
        run->add_flag("--keep-going", r.keepGoing,
                      "Run the remaining commands after one fails, and still exit with the "
                      "first failure's code");
        run->footer("A command that fails (exit code 1 or 2) stops the script with its code; a "
                    "cancelled export (3) and nothing to export (4) are reported and the "
                    "script goes on.");
    }
    return app;
}

// Declared ahead because these functions call one another: run leads to runScript, which sends
// each line through runLine and back into runParsed.
int runParsed(CLI::App& app, Request& r, ZefhostSession& session, std::ostream& out,
              std::ostream& err);

int runLine(const std::vector<std::string>& args, ZefhostSession* session, std::ostream& out,
            std::ostream& err, bool inScript);

// Whether a command's exit code is a failure a script stops at. A cancelled export and
// "nothing to export" are outcomes a script asks for or can expect.
bool isFailure(int code) {
    // Any code other than these three counts, so 1 and 2 stop a script.
    return code != kExitOk && code != kExitCancelled && code != kExitNoData;
}

// Runs a session script. The first failing line is reported by number and ends the
// script with its code, unless keepGoing: then the rest runs and the first failure's
// code is returned.
int runScript(ZefhostSession& session, std::istream& in, const std::string& name, bool keepGoing,
              std::ostream& out, std::ostream& err) {
    std::string line;
    int lineNumber = 0;
    int firstFailure = kExitOk;
    // Each line is one command; blank lines and lines holding only a # comment yield no words and
    // count as done.
    while (std::getline(in, line)) {
        ++lineNumber;
        std::vector<std::string> words;
        std::string error;
        int code = kExitOk;
        if (!splitScriptLine(line, words, error)) {
            // A quote error is reported as name:line and counts as a bad command line.
            err << FileError(name, lineNumber, error).message() << "\n";
            code = kExitUsage;
        } else if (!words.empty()) {
            out << "> " << line << "\n";
            // Passing the session makes runLine use it, keeping the loaded plug-in, scene and
            // history, and true gives the parser the script commands.
            code = runLine(words, &session, out, err, true);
            if (isFailure(code))
                err << name << ":" << lineNumber << ": the command failed (exit code " << code
                    << ")\n";
            else if (code != kExitOk)
                out << "(exit code " << code << ")\n";
        }
        if (!isFailure(code)) continue;
        // Only the first failure's code is kept. Example: with keepGoing, lines failing with 2 and
        // then 1 return 2.
        if (firstFailure == kExitOk) firstFailure = code;
        if (!keepGoing) break;
    }
    return firstFailure;
}

int runParsed(CLI::App& app, Request& r, ZefhostSession& session, std::ostream& out,
              std::ostream& err) {
    // require_subcommand(1, 1) leaves exactly one parsed subcommand, so front() names the command.
    std::string name = app.get_subcommands().front()->get_name();
    if (name == "info") {
        // The positional wins over --plugin. This loads a library of its own, apart from any
        // plug-in the session holds, so info also works in a script.
        std::string path = r.positionals.empty() ? r.plugin : r.positionals[0];
        if (path.empty()) path = defaultPluginPath();
        std::string error;
        auto library = PluginLibrary::load(path, error);
        if (!library) {
            err << "zefhost: " << error << "\n";
            return kExitUsage;
        }
        out << "Plug-in: " << library->path() << "\n";
        printPluginInfo(*library, out);
        return kExitOk;
    }
    if (name == "open") {
        if (!personFrontEnd) {
            err << "zefhost open: " << kNoDisplayError << "\n"
                << "zefhost --help lists the commands that work here\n";
            return kExitUsage;
        }
        return personFrontEnd->openWindow(session, r.scene, r.script);
    }
    // An empty scene loads the demo scene; a scene that fails to open leaves the session
    // unchanged.
    if (name == "load") return session.loadScene(r.scene) ? kExitOk : kExitUsage;
    // true replaces the selection, so select with no names clears it.
    if (name == "select") return session.selectNodes(r.select, true) ? kExitOk : kExitUsage;
    if (name == "undo") return session.undo();
    if (name == "redo") return session.redo();
    if (name == "save") return session.saveScene(r.save);
    if (name == "run") {
        if (r.script.empty() || r.script == "-")
            return runScript(session, std::cin, "stdin", r.keepGoing, out, err);
        std::ifstream script(r.script);
        if (!script) {
            err << "zefhost: cannot open script '" << r.script << "'\n";
            return kExitUsage;
        }
        return runScript(session, script, r.script, r.keepGoing, out, err);
    }
    const bool isExport = name == "export";
    // A single file is the output; when it is an existing file that is not a .zef it is refused
    // rather than written over.
    if (isExport && r.positionals.size() == 1 && wouldOverwriteAScene(r.positionals[0])) {
        const std::string& file = r.positionals[0];
        err << "zefhost export: " << file << " is the only file named, so it would be the output, "
            << "but it is an existing file that is not a .zef: the export would write over it. "
            << "To export the scene in it: zefhost export " << file << " OUT.zef\n";
        return kExitUsage;
    }
    if (isExport && r.positionals.size() == 2 &&
        isSameSceneFile(r.positionals[0], r.positionals[1])) {
        err << "zefhost export: " << r.positionals[1] << " is also the scene to export: the export "
            << "would write over it. Give another output, such as OUT.zef\n";
        return kExitUsage;
    }
    // With one file the scene stays the session's current one; with two, the first is loaded.
    if (isExport && r.positionals.size() == 2) r.scene = r.positionals[0];
    if (!isExport && !r.positionals.empty()) r.scene = r.positionals[0];
    // Loading resets the undo history, and a failed load or an unknown node stops here before any
    // dialog opens.
    if (!r.scene.empty() && !session.loadScene(r.scene)) return kExitUsage;
    if (!r.select.empty() && !session.selectNodes(r.select, true)) return kExitUsage;
    Scenario steps;
    std::string error;
    // Order of steps: dialog flags, then the --steps file, then the dump, so a dump shows the
    // controls as every other step left them.
    if (!(isExport ? r.exportFlags : r.utilityFlags).steps(steps, error)) {
        err << "zefhost " << name << ": " << error << "\n";
        return kExitUsage;
    }
    if (!r.stepsFile.empty() && !readStepsFile(r.stepsFile, steps, err)) return kExitUsage;
    if (r.dump) steps.steps.push_back(ScenarioStep{ScenarioStep::Action::Dump, "", ""});
    if (r.interactive) {
        if (!personFrontEnd) {
            err << "zefhost " << name << " --interactive: " << kNoDisplayError << "\n";
            return kExitUsage;
        }
        // The interactive export takes no --cancel: the person at the display chooses.
        if (isExport) return personFrontEnd->exportForPerson(session, r.positionals.back(), steps);
        int code = personFrontEnd->utilityForPerson(session, steps);
        // Saved only after the utility returned kExitOk; otherwise its code is returned as it is.
        if (code == kExitOk && !r.save.empty()) code = session.saveScene(r.save);
        return code;
    }
    // back() is OUT whether one or two files were given.
    if (isExport) return session.exportScene(r.positionals.back(), steps, r.cancel);
    // --no-apply turns into apply = false: the page is set, then only Close is pressed.
    int code = session.runUtility(steps, !r.noApply);
    if (code == kExitOk && !r.save.empty()) code = session.saveScene(r.save);
    return code;
}

int runLine(const std::vector<std::string>& args, ZefhostSession* session, std::ostream& out,
            std::ostream& err, bool inScript) {
    Request r;
    auto app = makeParser(r, inScript);
    try {
        // CLI11's vector overload of parse takes the arguments last first, so they are handed over
        // reversed.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help for the named command when one was given, else the top-level help.
        CLI::App* sub = app->get_subcommands().empty() ? app.get() : app->get_subcommands().front();
        out << sub->help();
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        // CLI11 also ends parsing through ParseError types with exit code 0, which are not errors.
        if (e.get_exit_code() == 0) return kExitOk;
        err << "zefhost: " << e.what() << "\n"
            << "Run with --help for the commands and their flags.\n";
        return kExitUsage;
    }
    // A script line reuses the caller's session; the plug-in is not loaded again.
    if (session) return runParsed(*app, r, *session, out, err);

    // A single command line gets a session of its own that lives only for this call.
    ZefhostSession own(out, err);
    own.setQuiet(r.quiet);
    if (r.plugin.empty()) r.plugin = defaultPluginPath();
    std::string name = app->get_subcommands().front()->get_name();
    // info loads its own library, so only the other commands need the plug-in here; loadPlugin has
    // already printed why it failed.
    if (name != "info" && !own.loadPlugin(r.plugin)) return kExitUsage;
    return runParsed(*app, r, own, out, err);
}
} // namespace

void setPersonFrontEnd(const PersonFrontEnd* frontEnd) {
    personFrontEnd = frontEnd;
}

int runZefhost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Nothing, or only --plugin PATH, means the host window: zefhost --plugin x.dle becomes
    // --plugin x.dle open.
    bool onlyPlugin = args.empty() || (args.size() == 2 && args[0] == "--plugin");
    if (!onlyPlugin) return runLine(args, nullptr, out, err, false);
    std::vector<std::string> open = args;
    open.push_back("open");
    return runLine(open, nullptr, out, err, false);
}

// Splits at spaces, tabs and carriage returns; double quotes group text with blanks and may sit
// inside a word, so ab"c d"e gives abc de, and "" gives one empty word. A # starts a comment only
// outside a word, so a#b stays one word. A quote still open at the end fails.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word), word.clear(), inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "unterminated quote";
        return false;
    }
    if (inWord) words.push_back(word);
    return true;
}
