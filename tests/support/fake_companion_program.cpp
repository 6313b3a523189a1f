// Stands for a program of the companion player (its player, updater or crash reporter): each run
// appends one line to "<its own path>.runs" holding its arguments, separated by tabs.
#include <fcntl.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "\t" : "") + std::string(argv[i]);
    line += '\n';
    const std::string record = std::string(argv[0]) + ".runs";
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    // One write per run, so runs at the same time do not mix their lines.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return written ? 0 : 1;
}
