// CTest label: socle
#include "socle/canal.h"
#include "socle/version.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"

#include <optional>

TEST(Canal, DetecteDepuisLesDeuxVariablesDEnvironnement) {
    // nullopt stands for a variable that is absent and an empty array for one that is set to
    // nothing. The cases expect the same channel for both.
    struct Cas {
        std::optional<QByteArray> bac_a_sable;
        std::optional<QByteArray> flatpak;
        QString canal;
    };
    // When both variables hold a value, the sandbox one decides and the channel is MAC_APP_STORE.
    // An empty sandbox variable does not block the other: the Flatpak identifier then gives
    // FLATHUB.
    for (const Cas& c : {
             Cas{std::nullopt, std::nullopt, canal::DIRECT},
             Cas{std::nullopt, QByteArray("app.mirevo.Bureau"), canal::FLATHUB},
             Cas{std::nullopt, QByteArray(""), canal::DIRECT},
             Cas{QByteArray("app.mirevo.bureau"), std::nullopt, canal::MAC_APP_STORE},
             Cas{QByteArray("app.mirevo.bureau"), QByteArray("app.mirevo.Bureau"), canal::MAC_APP_STORE},
             Cas{QByteArray(""), QByteArray("app.mirevo.Bureau"), canal::FLATHUB},
             Cas{QByteArray(""), QByteArray(""), canal::DIRECT},
         }) {
        // Both variables are handled on every turn, absent ones included, so the environment the
        // tests run in does not decide a case. The two objects end with the turn, before the next
        // case creates its own.
        soutien::VariablePosee bac("APP_SANDBOX_CONTAINER_ID", c.bac_a_sable);
        soutien::VariablePosee flatpak("FLATPAK_ID", c.flatpak);
        EXPECT_EQ(canal::canal(), c.canal)
            << c.bac_a_sable.value_or("(absente)").constData() << " / " << c.flatpak.value_or("(absente)").constData();
    }
}

TEST(Canal, LiensDesMagasins) {
    EXPECT_EQ(canal::LIEN_STORE, QStringLiteral("ms-windows-store://pdp/?productid=") + canal::ID_STORE);
    EXPECT_FALSE(canal::ID_STORE.isEmpty());
    // The identifier may be empty, and the link then leads to the store's updates page instead of
    // an address ending in nothing. The test accepts either state of the constant.
    if (canal::ID_MAC_APP_STORE.isEmpty()) {
        EXPECT_EQ(canal::lien_mac_app_store(), QStringLiteral("macappstore://showUpdatesPage"));
    } else {
        EXPECT_EQ(canal::lien_mac_app_store(),
                  QStringLiteral("macappstore://apps.apple.com/app/id") + canal::ID_MAC_APP_STORE);
    }
}

TEST(Version, ComparaisonSegmentParSegment) {
    struct Cas {
        const char* version;
        std::optional<QString> minimum;
        bool inferieure;
    };
    const auto m = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
    // Segments compare as numbers, so 1.9.0 is below 1.10.0 although text order says otherwise,
    // and a missing segment counts as 0. An absent or blank minimum puts no version below it.
    // Segments too long for 64 bits must still compare exactly. A minimum of a.b.c reads 0, 0, 0,
    // so 1.2 is not below it.
    for (const Cas& c : {
             Cas{"1.9.0", m("1.10.0"), true},
             Cas{"1.10.0", m("1.9.0"), false},
             Cas{"1.2", m("1.2.0"), false},
             Cas{"1.2.0", m("1.2"), false},
             Cas{"1.2", m("1.2.1"), true},
             Cas{"0.26.0", m("0.26.0"), false},
             Cas{"0.26.0", std::nullopt, false},
             Cas{"0.0.0", m(""), false},
             Cas{"0.0.0", m("  \t "), false},
             Cas{"1.2.0-beta", m("1.2.0"), false},  // reads 1, 2, 0
             Cas{"1.2.3-rc1", m("1.2.1"), true},    // reads 1, 2, 0
             Cas{"v2.0.0", m("1.0.0"), true},       // reads 0, 0, 0
             Cas{"1..2", m("1.0.2"), false},        // reads 1, 0, 2
             Cas{"1..2", m("1.0.3"), true},
             Cas{"", m("0.0.1"), true},
             Cas{"  ", m("0"), false},
             Cas{"2.0", m("  2.1  "), true},
             Cas{" 2.1 ", m("2.1"), false},
             Cas{"1. 3 .+4", m("1.3.4"), false},  // blanks around digits and one sign
             Cas{"1.-1", m("1.0"), true},
             Cas{"1.-0", m("1.0"), false},
             Cas{"1.+-1", m("1.0"), false},  // two signs: not a number, so 0
             Cas{"1.007", m("1.7"), false},
             Cas{"99999999999999999999999.1", m("99999999999999999999999.2"), true},
             Cas{"100000000000000000000000", m("99999999999999999999999"), false},
             Cas{"1.2", m("a.b.c"), false},
         }) {
        EXPECT_EQ(version::version_inferieure(QString::fromUtf8(c.version), c.minimum), c.inferieure)
            << c.version << " / " << c.minimum.value_or(QStringLiteral("(absent)")).toStdString();
    }
}
