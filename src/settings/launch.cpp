/*
 * Runs the program named in the Program setting and takes the terminal back when it ends.
 * LaunchProgram splits the setting into words, maps them to a host plan, saves the catalogue,
 * suspends the screen driver, then starts the program and waits for it. Planning and running both
 * answer with a reason, empty on success, and a failure ends in a single message box. Texts stay
 * in CP437 until the plan is made, which holds host text.
 */
#include "settings/launch.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "catalogue/catalogue.h"
#include "controls/message_box.h"
#include "platform/dos/file_system.h"
#include "platform/dos/host_facts.h"
#include "platform/dos/process.h"
#include "platform/tv/program.h"
#include "platform/tv/screen.h"
#include "settings_store/settings_file.h"
#include "text/cp437.h"

namespace {

// Only the first two characters count: "c:\acad.bat" and a bare "c:" pass, "ab:" does not.
bool IsDrive(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' &&
           ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        // For the last word find gives npos, which min turns into the text's length. In "edit
        // a.txt" the words span 0 to 4 and 6 to 11; the double blank yields no empty word.
        const size_t end = std::min(text.find(' ', start), text.size());
        words.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

std::string HostText(std::string_view cp437) {
    return Cp437ToUtf8(cp437, false);
}

// Takes the errno value that SpawnProcess returned. The texts have no final full stop because
// LaunchFailureText adds one.
std::string SpawnFailure(int error) {
    switch (error) {
        case ENOENT:
            return "file not found";
        case EACCES:
            return "access denied: the file may not be run";
        case ENOEXEC:
            return "it is not a program this system can run (a DOS program or batch file?)";
        default:
            return std::strerror(error);
    }
}

// The host directory of the current DOS directory, where a DOS program would start.
std::string CurrentHostDir() {
    auto& fs = dos::FileSystem::Instance();
    std::string host;
    if (fs.ToHostPath(fs.CurrentDir(), host) != dos::Error::None)
        return {};
    dos::THostFileFacts facts;
    // The path may map to something that is absent or not a directory; both give an empty text,
    // which the plan accepts as a start directory.
    return dos::ReadHostFileFacts(host, facts) == 0 && facts.Directory ? host : std::string();
}

std::string PlanDosProgram(const std::string& dosPath, TLaunchPlan& plan) {
    dos::FileSystem::Resolved resolved;
    // Only the parent directory has to resolve, so a missing file is no error at this point and
    // has to be caught through exists below.
    const dos::Error error =
        dos::FileSystem::Instance().Resolve(dosPath, dos::FileSystem::Want::Parent, resolved);
    if (error != dos::Error::None)
        return std::string(dos::ErrorText(error));
    if (!resolved.exists)
        return std::string(dos::ErrorText(dos::Error::FileNotFound));
    if (S_ISDIR(resolved.st.st_mode))
        return "it is a directory";
    plan.Program = resolved.host;
    return {};
}

}  // namespace

TLaunchCommand ParseLaunchCommand(std::string_view setting) {
    TLaunchCommand command;
    std::vector<std::string> words = SplitAtBlanks(setting);
    if (words.empty())
        return command;
    command.Program = std::move(words.front());
    // The first word has already been moved out, so the arguments start at the second; words is
    // not used again after this.
    command.Arguments.assign(std::make_move_iterator(words.begin() + 1),
                             std::make_move_iterator(words.end()));
    // "c:\acad.bat" is taken as a DOS path and "vi" as a host name. A forward slash alone does not
    // make a DOS path.
    command.DosPath = IsDrive(command.Program) || command.Program.find('\\') != std::string::npos;
    return command;
}

std::string PlanLaunch(const TLaunchCommand& command, TLaunchPlan& plan) {
    // Clears a plan used before, since the arguments below are appended.
    plan = {};
    if (command.Program.empty())
        return "no program is set";
    if (command.DosPath) {
        if (std::string reason = PlanDosProgram(command.Program, plan); !reason.empty())
            return reason;
    } else {
        plan.Program = HostText(command.Program);
    }
    // By convention the first argument is the program itself. The others are converted to host
    // text but not mapped as paths, so a DOS path among them is passed on as typed.
    plan.Argv.push_back(plan.Program);
    for (const auto& argument : command.Arguments)
        plan.Argv.push_back(HostText(argument));
    plan.WorkDir = CurrentHostDir();
    return {};
}

std::string RunProgram(const TLaunchPlan& plan) {
    dos::TSpawnOptions options;
    options.Program = plan.Program;
    options.Argv = plan.Argv;
    options.WorkDir = plan.WorkDir;
    pid_t pid = -1;
    const int error = dos::SpawnProcess(options, pid);
    if (error != 0)
        return SpawnFailure(error);
    int status = 0;
    // A signal can interrupt the wait while the program still runs, so EINTR starts it again. The
    // status is not examined: a program that exits with 1 still counts as run.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {};
}

std::string LaunchFailureText(std::string_view setting, std::string_view reason) {
    // A setting of nothing but blanks has no name to quote, so the reason is dropped in favour of
    // advice.
    if (setting.find_first_not_of(' ') == std::string_view::npos)
        return "No program to launch is set: enter one with General, Configure.";
    return std::string(setting) + " could not be started: " + std::string(reason) + ".";
}

namespace {
// The other program may never give the terminal back (a closed window ends both), so the
// catalogue is saved before it starts. False when the user would rather not launch unsaved.
bool SavedForLaunch() {
    const std::string failure = TCatalogue::Instance().Save();
    if (failure.empty())
        return true;
    return MessageBox("%s Launch the program all the same?", {failure},
                      mfConfirmation | mfYesButton | mfNoButton) == cmYes;
}

}  // namespace

void LaunchProgram() {
    const std::string setting = SettingText(ProgramSetting);
    TLaunchPlan plan;
    std::string failure = PlanLaunch(ParseLaunchCommand(setting), plan);
    // The catalogue is saved only once the plan is ready. A user who declines to go on unsaved
    // returns to the program without another message.
    if (failure.empty() && !SavedForLaunch())
        return;
    if (failure.empty()) {
        // Owned by the screen, which outlives every command.
        TDriver* driver = TScreen::Instance ? &TScreen::Instance->Driver() : nullptr;
        // The driver lets go of the terminal before the program starts and resumes even if the
        // start failed. With no driver the program simply runs.
        if (driver == nullptr || driver->Suspend()) {
            failure = RunProgram(plan);
            if (driver != nullptr) {
                driver->Resume();
                // The other program may have drawn over the screen, so what the driver last put
                // there no longer counts and the redraw below must paint it afresh.
                driver->Invalidate();
            }
        } else {
            failure = "the terminal could not be handed over";
        }
        if (TProgram::Application != nullptr)
            TProgram::Application->Redraw();
    }
    if (!failure.empty())
        MessageBox(LaunchFailureText(setting, failure), mfError | mfOKButton);
}
