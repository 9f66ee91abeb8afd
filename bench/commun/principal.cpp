// The main function of a benchmark that needs nothing more: a Qt core application (for the
// event loop and the locale-free conversions the measured code relies on), then every
// registered measure.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
