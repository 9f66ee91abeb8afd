// CTest label: singe
// The crash hunt: the head of the demo school signed in, the workspace shown in its own window,
// every menu screen of the registry the account may open (then the panel's resource lists)
// opened in turn by its rail entry and its panel row, and each sent random input for its share of
// the run: MIREVO_SINGE_DUREE seconds in all, 50 by default, the openings included;
// MIREVO_SINGE_GRAINE the seed. A crash or a sanitizer report ends the process, which fails the
// test after printing the seed and the last 30 events; a Qt warning of a deleted object or a
// failed connection fails it too (see singe.h for the words checked).
#include "ui/cadre/singe.h"

#include "soutien/postes_des_commandes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cstdio>

#include <gtest/gtest.h>

using essai_commandes::direction;
using essai_commandes::montrer;

namespace {

// The registry's codes this account can open from its panel, in registry order; the others in
// `hors`.
QStringList codes_ouvrables(const espace::Espace& e, QStringList& hors) {
    QStringList codes;
    for (const QString& code : espace::codes_du_registre()) {
        bool dedans = false;
        for (const espace::GroupeEtEntrees& g : e.groupes)
            for (const menu::Entree& entree : g.second) dedans = dedans || entree.code == code;
        (dedans && e.a_l_ecran(code) ? codes : hors) << code;
    }
    // Then the panel's other screens (the resource lists), in panel order.
    for (const espace::GroupeEtEntrees& g : e.groupes)
        for (const menu::Entree& entree : g.second)
            if (!codes.contains(entree.code) && e.a_l_ecran(entree.code)) codes << entree.code;
    return codes;
}

void tourner(int ms) {
    QDeadlineTimer limite(ms);
    while (!limite.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

TEST(SingeEspace, chaque_ecran_du_registre_sous_des_gestes_au_hasard) {
    const singe::Reglages r = singe::reglages();
    std::printf("singe : graine %llu, %d s de chasse en tout (MIREVO_SINGE_GRAINE, MIREVO_SINGE_DUREE)\n",
                static_cast<unsigned long long>(r.graine), r.duree_s);
    std::fflush(stdout);
    essai_commandes::Demo& poste = direction();
    singe::Ecoute ecoute(essai_commandes::instance().pid());
    auto espace = poste.espace();
    montrer(*espace);
    QStringList hors;
    const QStringList codes = codes_ouvrables(*espace, hors);
    ASSERT_FALSE(codes.isEmpty());
    std::printf("singe : %lld écrans : %s\n", static_cast<long long>(codes.size()),
                codes.join(QStringLiteral(", ")).toStdString().c_str());
    if (!hors.isEmpty())
        std::printf("singe : hors de ce compte : %s\n", hors.join(QStringLiteral(", ")).toStdString().c_str());
    // The time is shared among the screens still to hunt, their openings counted in it.
    QElapsedTimer montre;
    montre.start();
    {
        singe::Singe singe(*espace, r.graine);
        for (qsizetype rang = 0; rang < codes.size(); ++rang) {
            const QString& code = codes.at(rang);
            const qint64 reste_ms = r.duree_s * 1000LL - montre.elapsed();
            const int part_ms = static_cast<int>(std::max<qint64>(150, reste_ms / (codes.size() - rang)));
            const bool ouvert = singe.ouvrir(code);
            EXPECT_TRUE(ouvert) << singe::rapport(QStringLiteral("l'écran ") + code +
                                                  QStringLiteral(" ne s'ouvre pas par le rail et le volet"));
            if (!ouvert) continue;
            const long n = singe.jouer(part_ms);
            std::printf("singe : %s, %ld événements\n", code.toStdString().c_str(), n);
            std::fflush(stdout);
            if (!ecoute.avertissements().isEmpty()) break;
        }
        singe.ranger();
        std::printf("%s", singe::rapport(QStringLiteral("fin de la chasse")).c_str());
    }
    espace.reset();
    tourner(200);
    const QStringList avertissements = ecoute.avertissements();
    EXPECT_TRUE(avertissements.isEmpty()) << avertissements.join(QStringLiteral("\n")).toStdString();
}
