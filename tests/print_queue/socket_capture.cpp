// A printer on a loopback socket, as CUPS's socket backend reaches one:
// each connection is one job, whose bytes are kept in FOLDER/job-N.bin
// (N from 1), put in place once the connection has closed.
//
//   socket_capture PORT-FILE FOLDER
//
// Writes the port it listens on to PORT-FILE, then serves until it is
// ended by a signal.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int failure(const char* what) {
    std::perror(what);
    return 1;
}

bool saveConnection(int connection, const std::filesystem::path& file) {
    const std::filesystem::path partial = file.string() + ".part";
    std::ofstream out(partial, std::ios::binary);
    char bytes[65536];
    for (;;) {
        const ssize_t got = ::read(connection, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        out.write(bytes, got);
    }
    out.close();
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    return out && !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: socket_capture PORT-FILE FOLDER\n");
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return failure("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return failure("bind");
    if (::listen(listener, 4) != 0) return failure("listen");
    if (::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return failure("getsockname");

    const std::string portFile = argv[1];
    {
        std::ofstream port(portFile + ".part");
        port << ntohs(address.sin_port) << '\n';
    }
    std::filesystem::rename(portFile + ".part", portFile);

    for (int job = 1;; ++job) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR) {
                --job;
                continue;
            }
            return failure("accept");
        }
        const bool saved = saveConnection(connection, std::filesystem::path(argv[2]) / ("job-" + std::to_string(job) + ".bin"));
        ::close(connection);
        if (!saved) return failure("saving a job");
    }
}
