// Process entry of the workstation.
#include <QCoreApplication>
#include <QString>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << QStringLiteral("Mirevo Ostrane : la fenêtre arrive dans une prochaine version.\n");
    return 0;
}
