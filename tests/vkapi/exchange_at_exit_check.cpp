// A thread that made an HTTP exchange and is still ending while the program exits. Qt's
// threads are detached: QThread::wait() (and so the thread pool's end in ~QApplication)
// returns before the thread's thread-local destructors have run, and on a busy machine they
// may run only while the process is in its exit handlers. Here the thread is held in a
// destructor of its own (its key was made first, so it runs first) until the exit handlers
// that came after this program's start have run, then let go and joined.
//
// TLS must still stand for it then: its state is freed by the thread's own end, never lost
// (LeakSanitizer would end this program with SIGABRT at exit, as it did the scheduler after
// a SIGTERM) and never used after a teardown. Exit code 0 when so.

#include "vkapi/http_request.h"

#include <openssl/crypto.h>

#include <pthread.h>
#include <semaphore.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

pthread_key_t holdKey;
sem_t parked;
sem_t released;
std::thread exchanger;

void HoldTheThreadsEnd(void*) {
    sem_post(&parked);
    while (sem_wait(&released) != 0) {
    }
}

// Registered before the exchange initialises TLS, so it runs after TLS's own exit handler.
void LetTheThreadEnd() {
    sem_post(&released);
    exchanger.join();
    // Initialising again fails once TLS was torn down at exit.
    if (OPENSSL_init_crypto(0, nullptr) != 1) {
        std::fprintf(stderr, "TLS was torn down at exit under a thread still ending\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
}

}  // namespace

int main() {
    sem_init(&parked, 0, 0);
    sem_init(&released, 0, 0);
    if (pthread_key_create(&holdKey, HoldTheThreadsEnd) != 0) return 2;
    std::atexit(LetTheThreadEnd);
    exchanger = std::thread([] {
        pthread_setspecific(holdKey, &holdKey);
        THttpTimeouts timeouts;
        timeouts.connectSeconds = 5;
        timeouts.totalSeconds = 5;
        // Port 9 on loopback: refused at once, after TLS was set up for the exchange.
        const THttpExchange exchange =
            PerformHttpRequest(QStringLiteral("GET"), QStringLiteral("https://127.0.0.1:9/"),
                               timeouts);
        if (exchange.responded) std::fprintf(stderr, "port 9 answered\n");
    });
    while (sem_wait(&parked) != 0) {
    }
    return 0;
}
