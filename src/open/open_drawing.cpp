/*
 * Opens catalogued drawings in an outside program and tells the user when that fails. OpenDrawing
 * loops over the chooser and hands each pick to OpenDrawingFile, which resolves the DOS path to a
 * host file, gets the command for it and starts it detached. Messages name the drawing by its DOS
 * path, while the program is given the host path.
 */
#include "open/open_drawing.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "controls/message_box.h"
#include "drawings/chooser.h"
#include "open/open_command.h"
#include "platform/dos/error.h"
#include "platform/dos/file_system.h"
#include "platform/dos/process.h"
#include "text/cp437.h"

namespace {

// Long enough for a program that cannot open the file to say so, short enough not to be felt.
constexpr int kStartWaitMs = 300;

// The message goes in as an argument of "%s", so a percent sign in a path or a program's name is
// not read as a format.
void Tell(const std::string& message) {
    MessageBox("%s", {message}, mfError | mfOKButton);
}

// A host text (a program's name or words) as the screen can show it.
std::string Shown(const std::string& host) {
    // A text with no CP437 form is shown as a single "?", not character by character.
    return Utf8ToCp437(host).value_or("?");
}

std::string Quoted(const std::string& host) {
    return "\"" + Shown(host) + "\"";
}

// The file's host path, or why it cannot be opened.
bool HostFileOf(const TDrawing& drawing, std::string& hostPath, std::string& problem) {
    const std::string dosPath = drawing.FullPath();
    dos::FileSystem::Resolved resolved;
    const dos::Error error =
        dos::FileSystem::Instance().Resolve(dosPath, dos::FileSystem::Want::Existing, resolved);
    // Told apart from other errors because the user can act on it: the message points to the
    // command that finds such drawings.
    if (error == dos::Error::FileNotFound || error == dos::Error::PathNotFound) {
        problem = dosPath +
                  " cannot be opened: its file is not there any more. General > "
                  "Update/weed finds the drawings whose files have gone.";
        return false;
    }
    if (error != dos::Error::None) {
        problem = dosPath + " cannot be opened (" + std::string(dos::ErrorText(error)) + ").";
        return false;
    }
    // Resolve accepts any existing entry, so a directory gets this far and is turned away here.
    if (S_ISDIR(resolved.st.st_mode)) {
        problem = dosPath + " cannot be opened: it is a directory.";
        return false;
    }
    hostPath = std::move(resolved.host);
    return true;
}

// Why the program did not open the drawing, from what its start told.
std::string StartFailure(const std::vector<std::string>& command, const dos::TDetachedStart& start,
                         const std::string& dosPath) {
    // Needs a command of at least one word; OpenDrawingFile has returned before this when there is
    // none.
    const std::string program = Quoted(command.front());
    std::string message;
    // A spawn error means the program never ran, so its signal, exit status and first line say
    // nothing. Otherwise it ran and ended early: exit status 3 with no output gives "it ended at
    // once, with exit status 3."
    if (start.SpawnError != 0) {
        message = dosPath + " could not be opened: the program " + program +
                  " cannot be started (" +
                  std::string(dos::ErrorText(dos::ErrorFromErrno(start.SpawnError))) + ").";
    } else {
        message = program + " could not open " + dosPath + ": it ended at once, ";
        message += start.Signal != 0 ? "stopped by signal " + std::to_string(start.Signal)
                                     : "with exit status " + std::to_string(start.ExitStatus);
        message += start.FirstLine.empty() ? "." : ": " + Shown(start.FirstLine) + ".";
    }
    return message + " VESK_OPEN_COMMAND names the program that opens drawings.";
}

}  // namespace

void OpenDrawingFile(const TDrawing& drawing) {
    std::string hostPath;
    std::string problem;
    if (!HostFileOf(drawing, hostPath, problem)) {
        Tell(problem);
        return;
    }
    const std::vector<std::string> command = OpenCommandFor(hostPath, ReadOpenEnvironment());
    if (command.empty()) {
        Tell(NoOpenCommandMessage());
        return;
    }
    const dos::TDetachedStart start = dos::StartDetached(command, kStartWaitMs);
    if (start.Failed())
        Tell(StartFailure(command, start, drawing.FullPath()));
}

void OpenDrawing() {
    int16_t index = ChooseDrawing(0);
    while (index != -1) {
        // Looked up anew on each round, as the index is all that is kept between two choosings. A
        // missing collection or drawing ends the command.
        const TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
        const TDrawing* drawing = drawings != nullptr ? drawings->At(index) : nullptr;
        if (drawing == nullptr)
            return;
        OpenDrawingFile(*drawing);
        // Reached after a failed opening too, so the user can pick another drawing.
        index = ChooseDrawing(index);
    }
}
