#include "platform/dos/process.h"

#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace dos {

int SpawnProcess(const TSpawnOptions& options, pid_t& pid) {
    if (options.Argv.empty())
        return EINVAL;
    std::vector<std::string> words = options.Argv;
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.WorkDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.WorkDir.c_str());
    const int redirect[] = {options.Stdin, options.Stdout, options.Stderr};
    for (int fd = 0; fd < 3; ++fd) {
        if (redirect[fd] >= 0)
            posix_spawn_file_actions_adddup2(&actions, redirect[fd], fd);
    }

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN,
                          SIGTTOU, SIGWINCH, SIGCONT, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.OwnGroup) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);

    const std::string& path = options.Program.empty() ? options.Argv.front() : options.Program;
    const char* program = path.c_str();
    const bool search = path.find('/') == std::string::npos;
    const int error = search ? posix_spawnp(&pid, program, &actions, &attr, argv.data(), environ)
                             : posix_spawn(&pid, program, &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

}  // namespace dos
