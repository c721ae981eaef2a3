// The VK stand-in as a program of its own: for the sandbox and for trying the client by hand.

#include "standin.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The handler and the main loop share this flag. sig_atomic_t is written in one piece even when a
// signal interrupts, and volatile makes the loop read it anew on each pass.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag: printing, locking or stopping the server is not allowed inside a signal
// handler, so main does that work.
void RequestStop(int) {
    stopRequested = 1;
}

// The text is printf's format string, so a percent sign added to it must be doubled. In the rights
// example, 8196 is 8192 + 4: wall and photos, without groups.
void PrintHelp() {
    std::printf(
        "Usage: vk-standin --folder DIR [--port N] [--http-port N] [--token T]\n"
        "                  [--login L --password P] [--update-file FILE]\n\n"
        "Plays VK on 127.0.0.1: the API methods, the photo upload server, the token endpoint,\n"
        "the authorization page and the update description file.\n\n"
        "  --folder DIR      where this run's TLS certificate is written (standin-cert.pem)\n"
        "  --port N          HTTPS port (default: any free port)\n"
        "  --http-port N     plain HTTP port, for the update description (default: any free)\n"
        "  --token T         an access token accepted from the start\n"
        "  --login L, --password P   the account of the token endpoint\n"
        "  --update-file FILE  the update description served at /appupd/skedloupd.txt\n\n"
        "The walls page is https://127.0.0.1:<port>/walls. Faults on request (either port):\n"
        "  "
        "/control/"
        "fail?endpoint=wall.post&kind=vk|http|timeout|drop|lost|fewer&code=10&times=1&ms=3000"
        "[&message=...]\n"
        "  /control/pace?calls=3     (more API calls a second answer error 6; 0: any)\n"
        "  /control/delay?ms=2000   (every API and upload answer that much later)\n"
        "  /control/clock?offset=-300  (VK's clock that many seconds from this machine's)\n"
        "  /control/expire-tokens   (VK ID access tokens run out now)\n"
        "  /control/revoke-refresh  (VK ID refresh tokens are refused from now on)\n"
        "  /control/rights?mask=8196[&token=T]  (account.getAppPermissions's mask: wall 8192,\n"
        "                           photos 4, groups 262144; every token, or that one)\n"
        "Stop with Ctrl+C or SIGTERM.\n");
}

}  // namespace

int main(int argc, char** argv) {
    vkstandin::Standin::Config config;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, matches no branch below and ends up reported as
        // an unknown argument.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--folder" && hasValue) {
            // The increment steps over the value, so the loop does not take it for an option.
            config.folder = argv[++i];
        } else if (arg == "--port" && hasValue) {
            config.httpsPort = std::atoi(argv[++i]);
        } else if (arg == "--http-port" && hasValue) {
            config.httpPort = std::atoi(argv[++i]);
        } else if (arg == "--token" && hasValue) {
            config.token = argv[++i];
        } else if (arg == "--login" && hasValue) {
            config.login = argv[++i];
        } else if (arg == "--password" && hasValue) {
            config.password = argv[++i];
        } else if (arg == "--update-file" && hasValue) {
            // The file is read once, here; later changes on disk do not reach the configuration.
            // Binary mode keeps its bytes as they are.
            FILE* file = std::fopen(argv[++i], "rb");
            if (file == nullptr) {
                std::fprintf(stderr, "vk-standin: cannot read %s\n", argv[i]);
                return 2;
            }
            // When the option is repeated, the last file replaces the earlier one instead of being
            // added to it.
            config.updateFile.clear();
            char buffer[4096];
            size_t got = 0;
            // Only the bytes just read are appended: a file of 10000 bytes comes as 4096, 4096 and
            // 1808, and then 0 ends the loop.
            while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                config.updateFile.append(buffer, got);
            std::fclose(file);
        } else {
            std::fprintf(stderr, "vk-standin: unknown argument %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    if (config.folder.empty()) {
        std::fprintf(stderr, "vk-standin: --folder is required (see --help)\n");
        return 2;
    }
    vkstandin::Standin standin(config);
    std::string error;
    if (!standin.Start(&error)) {
        std::fprintf(stderr, "vk-standin: %s\n", error.c_str());
        return 1;
    }
    // The handlers are set only after a successful start; until then Ctrl+C ends the process in
    // the default way.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::printf(
        "VK stand-in listening on https://%s and http://%s\ncertificate: %s\naccess token: %s\n",
        standin.HttpsHost().c_str(), standin.HttpHost().c_str(), standin.CertFile().c_str(),
        config.token.c_str());
    // Output to a pipe or a file is held in a buffer, so without the flush a script waiting for
    // the addresses would see nothing while the loop below runs.
    std::fflush(stdout);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Reached within about 100 ms of a signal, on the main thread, where stopping the server is
    // allowed.
    standin.Stop();
    return 0;
}
