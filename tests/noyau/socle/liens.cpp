#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

// The core library and its tests stay free of any GUI module: of Qt, only Core is linked, and
// QtDBus, which the keyring library needs on Linux.
TEST(Liens, AucunModuleGraphiqueDeQtNEstCharge) {
#if defined(__linux__)
    QFile cartes(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(cartes.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(cartes.readAll());
    QSet<QString> modules;
    const QRegularExpression motif(QStringLiteral("libQt6([A-Za-z]+)\\.so"));
    for (auto it = motif.globalMatch(texte); it.hasNext();) modules.insert(it.next().captured(1));
    EXPECT_TRUE(modules.contains(QStringLiteral("Core")));
    modules.remove(QStringLiteral("Core"));
    modules.remove(QStringLiteral("DBus"));
    EXPECT_TRUE(modules.isEmpty()) << modules.values().join(QStringLiteral(", ")).toStdString();
#else
    GTEST_SKIP() << "Lu dans /proc/self/maps, sous Linux seulement.";
#endif
}
