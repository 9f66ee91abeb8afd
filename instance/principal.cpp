// Entry of the demo instance.
#include <QString>
#include <QTextStream>

int main() {
    QTextStream(stderr) << QStringLiteral("mirevo-instance : pas encore disponible.\n");
    return 1;
}
