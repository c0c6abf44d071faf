// Writes a scan in pieces for the roll writer's tests, as a copy from a slow
// card or a scanner saving straight into a folder does: a process of its own,
// holding the file open between pieces. The pieces are the bytes of the
// source file, in order.
//
//   scan_writer_helper <source> <target> new|append
//
// "new" makes the target afresh, "append" writes after what it holds. Reads
// one command a line on standard input and answers each once it is done:
//   piece <n>  writes the next n bytes                       -> "ok"
//   stream     writes 256 bytes every 10 ms until the next command comes
//   rest       writes what is left of the source             -> "ok"
//   close      closes the target and ends                    -> "closed"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

std::string pending;

// Whether a whole line came on standard input within `timeout` ms (-1: no
// limit); the program ends when the input does.
bool lineArrives(int timeout)
{
    while (pending.find('\n') == std::string::npos) {
        pollfd input{0, POLLIN, 0};
        if (::poll(&input, 1, timeout) == 0)
            return false;
        char buffer[256];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0)
            std::exit(0);
        pending.append(buffer, size_t(got));
    }
    return true;
}

std::string takeLine()
{
    const size_t end = pending.find('\n');
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return line;
}

void answer(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    std::ifstream sourceFile(argv[1], std::ios::binary);
    const std::vector<char> source((std::istreambuf_iterator<char>(sourceFile)), std::istreambuf_iterator<char>());
    const bool append = std::string(argv[3]) == "append";
    const int target = ::open(argv[2], O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    if (!sourceFile || target < 0)
        return 1;
    size_t offset = 0;
    const auto writeNext = [&](size_t count) {
        count = std::min(count, source.size() - offset);
        while (count > 0) {
            const ssize_t written = ::write(target, source.data() + offset, count);
            if (written <= 0)
                std::exit(1);
            offset += size_t(written);
            count -= size_t(written);
        }
    };

    for (;;) {
        lineArrives(-1);
        const std::string command = takeLine();
        if (command.rfind("piece ", 0) == 0) {
            writeNext(std::strtoul(command.c_str() + 6, nullptr, 10));
            answer("ok");
        } else if (command == "stream") {
            while (!lineArrives(10))
                writeNext(256);
        } else if (command == "rest") {
            writeNext(source.size());
            answer("ok");
        } else if (command == "close") {
            ::close(target);
            answer("closed");
            return 0;
        } else {
            return 2;
        }
    }
}
