// Entry of the demo instance: reads the command line, opens (or creates and seeds) the base,
// listens on 127.0.0.1 and serves until SIGINT or SIGTERM.
#include "instance.h"
#include "serveur/options.h"

#include <QGuiApplication>

#include <clocale>
#include <csignal>
#include <iostream>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    instance::Options options;
    try {
        options = instance::options::lire(arguments);
    } catch (const std::exception& e) {
        std::cerr << "mirevo-instance : " << e.what() << '\n';
        return 2;
    }
    if (options.aide) {
        std::cout << instance::options::aide();
        return 0;
    }
    ::umask(077);
    // The documents are drawn with Qt's painter and fonts, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc_qt = 1;
    char* argv_qt[] = {argv[0], nullptr};
    QGuiApplication application(argc_qt, argv_qt);
    // Qt has set the locale of the environment: the numbers the instance writes stay C's.
    std::setlocale(LC_ALL, "C");

    // The stop signals are waited for by one thread; every other thread blocks them.
    sigset_t arret;
    sigemptyset(&arret);
    sigaddset(&arret, SIGINT);
    sigaddset(&arret, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &arret, nullptr);

    try {
        instance::Instance serveur(options);
        serveur.preparer();
        std::thread veilleur([&] {
            int signal = 0;
            sigwait(&arret, &signal);
            serveur.arreter();
        });
        std::cout << "mirevo-instance : à l'écoute sur http://127.0.0.1:" << serveur.port() << std::endl;
        serveur.servir();
        // Stopped by a signal: the watcher has done its work. Stopped otherwise: wake it up.
        pthread_kill(veilleur.native_handle(), SIGTERM);
        veilleur.join();
    } catch (const std::exception& e) {
        std::cerr << "mirevo-instance : " << e.what() << '\n';
        return 1;
    }
    return 0;
}
