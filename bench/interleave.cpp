// Times commands in turn, round after round, so that the machine's drifts
// fall on all of them alike, and prints each one's median wall time.
//   interleave WARMUP ROUNDS NAME COMMAND [NAME COMMAND]...
// A COMMAND is split at blanks and run directly, or through sh -c when it
// holds a ">". Files named out.* in the current folder are removed before
// every run. Output: one line "NAME,SECONDS" per command.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

struct Command {
    std::string name;
    std::vector<std::string> words;
    std::vector<double> seconds;
};

std::vector<std::string> words_of(const std::string &text)
{
    if (text.find('>') != std::string::npos)
        return {"/bin/sh", "-c", text};
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

void remove_outputs()
{
    for (const auto &entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("out.", 0) == 0)
            std::filesystem::remove(entry.path());
}

// One run's wall time, from the spawn to the end of the child.
double run_once(const Command &command)
{
    std::vector<char *> argv;
    for (const std::string &word : command.words)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "interleave: can't run %s\n", argv[0]);
        std::exit(1);
    }
    int status;
    waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "interleave: %s failed\n", command.name.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: interleave WARMUP ROUNDS NAME COMMAND [NAME COMMAND]...\n");
        return 2;
    }
    const int warmup = std::atoi(argv[1]);
    const int rounds = std::atoi(argv[2]);
    std::vector<Command> commands;
    for (int i = 3; i + 1 < argc; i += 2)
        commands.push_back({argv[i], words_of(argv[i + 1]), {}});
    for (int round = 0; round < warmup + rounds; round++) {
        for (Command &command : commands) {
            remove_outputs();
            double seconds = run_once(command);
            if (round >= warmup)
                command.seconds.push_back(seconds);
        }
    }
    remove_outputs();
    for (const Command &command : commands)
        std::printf("%s,%.6f\n", command.name.c_str(), median(command.seconds));
    return 0;
}
