// CTest label: ecriture
// The receipt book on this workstation: numbers, storage rules, the take-over of a book left in
// the configuration, and a counter that two threads share and that a restart never sets back.
#include "api/recus.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

#include <csignal>
#include <cstdio>
#include <thread>

using recus::Carnet;

namespace {

Carnet carnet(const char* ecole, const char* code, const char* sigle, long long dernier) {
    Carnet c;
    c.ecole = QString::fromUtf8(ecole);
    c.identifiant = QStringLiteral("k-") + c.ecole;
    c.code = QString::fromUtf8(code);
    c.sigle = QString::fromUtf8(sigle);
    c.nom = QStringLiteral("Guichet");
    c.dernier = dernier;
    return c;
}

// The message of the invalid-value refusal `f` raises ("" when it raises none).
template <class F> QString refus(F&& f) {
    try {
        f();
    } catch (const ValeurRefusee& e) {
        return e.message();
    }
    return {};
}

const QString SANS_ECOLE = QStringLiteral("Choisissez l'école de ce versement : chaque école a son carnet de reçus.");
const QString AUCUN = QStringLiteral("Ce poste n'a pas de carnet de reçus : ouvrez-en un avec du réseau.");
const QString PAS_ICI =
    QStringLiteral("Ce poste n'a pas de carnet de reçus pour cette école : ouvrez-en un avec du réseau.");

long long rang(const QString& numero) { return numero.section(QLatin1Char('-'), -1).toLongLong(); }

}  // namespace

TEST(Recus, FormeDesNumeros) {
    const Carnet c = carnet("e1", "01", "ABC", 0);
    EXPECT_EQ(c.numero(2025, 42), QStringLiteral("REC-ABC-2025-P01-00042"));
    EXPECT_EQ(c.numero(2025, 1), QStringLiteral("REC-ABC-2025-P01-00001"));
    EXPECT_EQ(c.numero(2025, 99999), QStringLiteral("REC-ABC-2025-P01-99999"));
    EXPECT_EQ(c.numero(2025, 100000), QStringLiteral("REC-ABC-2025-P01-100000"));
    EXPECT_EQ(carnet("e1", "7", "a-b", 0).numero(2026, 3), QStringLiteral("REC-a-b-2026-P7-00003"));
    EXPECT_TRUE(c.ouvert());
    EXPECT_FALSE(carnet("e1", "", "ABC", 0).ouvert());
    EXPECT_FALSE(carnet("e1", "01", "", 0).ouvert());
}

TEST(Recus, NumeroSuivantSurLeDisque) {
    soutien::DossierTemporaire d;
    recus::enregistrer(carnet("e1", "01", "LBH", 0), d.chemin());
    recus::enregistrer(carnet("e2", "02", "LBK", 41), d.chemin());
    recus::enregistrer(carnet("e3", "01", "LBX", 99999), d.chemin());
    EXPECT_EQ(recus::numero_suivant(2026, d.chemin(), QStringLiteral("e1")), QStringLiteral("REC-LBH-2026-P01-00001"));
    EXPECT_EQ(recus::numero_suivant(2026, d.chemin(), QStringLiteral("e1")), QStringLiteral("REC-LBH-2026-P01-00002"));
    EXPECT_EQ(recus::numero_suivant(2025, d.chemin(), QStringLiteral("e2")), QStringLiteral("REC-LBK-2025-P02-00042"));
    EXPECT_EQ(recus::numero_suivant(2026, d.chemin(), QStringLiteral("e3")), QStringLiteral("REC-LBX-2026-P01-100000"));
    // On disk before it is returned: a new reading of the base sees the advanced counter.
    EXPECT_EQ(recus::charger(d.chemin(), QStringLiteral("e1"))->dernier, 2);
    std::vector<QString> ecoles;
    for (const Carnet& c : recus::carnets(d.chemin())) ecoles.push_back(c.ecole);
    EXPECT_EQ(ecoles, (std::vector<QString>{"e1", "e2", "e3"}));
    EXPECT_EQ(soutien::mode(d.fichier(attente::NOM_FICHIER)), 0600);
}

TEST(Recus, QuelCarnetSansEcole) {
    soutien::DossierTemporaire d;
    // No book at all.
    EXPECT_EQ(refus([&] { recus::numero_suivant(2026, d.chemin()); }), AUCUN);
    EXPECT_FALSE(recus::charger(d.chemin()));
    // Exactly one: that book, whatever its school.
    recus::enregistrer(carnet("", "01", "LBH", 4), d.chemin());
    EXPECT_EQ(recus::charger(d.chemin())->dernier, 4);
    EXPECT_EQ(recus::numero_suivant(2026, d.chemin()), QStringLiteral("REC-LBH-2026-P01-00005"));
    // Two: the school must be named.
    recus::enregistrer(carnet("e2", "01", "LBK", 0), d.chemin());
    EXPECT_FALSE(recus::charger(d.chemin()));
    EXPECT_EQ(refus([&] { recus::numero_suivant(2026, d.chemin()); }), SANS_ECOLE);
    EXPECT_THROW(recus::numero_suivant(2026, d.chemin()), recus::SansEcole);
    // A school without a book, and a book that is not open: refused, the counter unchanged.
    EXPECT_EQ(refus([&] { recus::numero_suivant(2026, d.chemin(), QStringLiteral("e9")); }), PAS_ICI);
    recus::enregistrer(carnet("e3", "01", "", 7), d.chemin());
    recus::enregistrer(carnet("e4", "", "LBZ", 7), d.chemin());
    EXPECT_EQ(refus([&] { recus::numero_suivant(2026, d.chemin(), QStringLiteral("e3")); }), PAS_ICI);
    EXPECT_EQ(refus([&] { recus::numero_suivant(2026, d.chemin(), QStringLiteral("e4")); }), PAS_ICI);
    EXPECT_EQ(recus::charger(d.chemin(), QStringLiteral("e3"))->dernier, 7);
    EXPECT_EQ(recus::charger(d.chemin(), QStringLiteral("e4"))->dernier, 7);
}

TEST(Recus, EnregistrerNeReculeQueSurUnNouveauCarnet) {
    soutien::DossierTemporaire d;
    recus::enregistrer(carnet("e1", "01", "LBH", 30), d.chemin());
    // The same book given again with a smaller counter (the instance knows less): kept at 30.
    Carnet meme = carnet("e1", "01", "LBH2", 5);
    meme.nom = QStringLiteral("Guichet renommé");
    recus::enregistrer(meme, d.chemin());
    Carnet lu = *recus::charger(d.chemin(), QStringLiteral("e1"));
    EXPECT_EQ(lu.dernier, 30);
    EXPECT_EQ(lu.sigle, QStringLiteral("LBH2"));
    EXPECT_EQ(lu.nom, QStringLiteral("Guichet renommé"));
    // The same book with a larger counter goes up.
    recus::enregistrer(carnet("e1", "01", "LBH", 31), d.chemin());
    EXPECT_EQ(recus::charger(d.chemin(), QStringLiteral("e1"))->dernier, 31);
    // Another code: a new sequence, the instance's counter taken as it is.
    recus::enregistrer(carnet("e1", "03", "LBH", 2), d.chemin());
    lu = *recus::charger(d.chemin(), QStringLiteral("e1"));
    EXPECT_EQ(lu.code, QStringLiteral("03"));
    EXPECT_EQ(lu.dernier, 2);
}

TEST(Recus, ReprisedUnCarnetDeLaConfiguration) {
    struct Cas {
        const char* nom;
        Json ancien;
        std::optional<Carnet> deja;  // in the table before
        bool repris;                 // the configuration's book emptied
        std::optional<long long> dernier_attendu;
        const char* code_attendu;
    };
    const std::vector<Cas> cas = {
        {"le compteur de la table est plus grand",
         {{"code", "01"}, {"sigle", "LBH"}, {"ecole", "e1"}, {"dernier", 12}},
         carnet("e1", "04", "LBH", 15),
         true,
         15,
         "04"},
        {"aucune ligne pour l'école",
         {{"code", "01"}, {"sigle", "LBH"}, {"ecole", "e1"}, {"dernier", 12}},
         std::nullopt,
         true,
         12,
         "01"},
        {"le compteur de la configuration est plus grand",
         {{"code", "01"}, {"sigle", "LBH"}, {"ecole", "e1"}, {"dernier", 40}},
         carnet("e1", "04", "LBH", 15),
         true,
         40,
         "04"},
        {"un compteur qui n'est pas un nombre",
         {{"code", "01"}, {"sigle", "LBH"}, {"ecole", "e1"}, {"dernier", "x"}},
         std::nullopt,
         true,
         0,
         "01"},
        {"un compteur en texte",
         {{"code", "01"}, {"sigle", "LBH"}, {"ecole", "e1"}, {"dernier", "17"}},
         std::nullopt,
         true,
         17,
         "01"},
        {"un compteur fractionnaire",
         {{"code", "01"}, {"sigle", "LBH"}, {"ecole", "e1"}, {"dernier", 9.7}},
         std::nullopt,
         true,
         9,
         "01"},
        {"sans code", {{"sigle", "LBH"}, {"ecole", "e1"}, {"dernier", 12}}, std::nullopt, false, std::nullopt, ""},
        {"un code vide", {{"code", ""}, {"ecole", "e1"}, {"dernier", 12}}, std::nullopt, false, std::nullopt, ""},
        {"un code nul", {{"code", nullptr}, {"ecole", "e1"}, {"dernier", 12}}, std::nullopt, false, std::nullopt, ""},
        {"un code zéro", {{"code", 0}, {"ecole", "e1"}, {"dernier", 12}}, std::nullopt, false, std::nullopt, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::DossierTemporaire d;
        if (c.deja) recus::enregistrer(*c.deja, d.chemin());
        config::Configuration conf = config::charger(d.chemin());
        conf.carnet = c.ancien;
        conf.identifiant = QStringLiteral("demo");
        config::enregistrer(conf, d.chemin());

        const auto lu = recus::charger(d.chemin(), QStringLiteral("e1"));
        const config::Configuration apres = config::charger(d.chemin());
        EXPECT_EQ(apres.identifiant, QStringLiteral("demo"));  // the rest of the file kept
        if (c.repris) {
            EXPECT_EQ(apres.carnet, Json::object());
        } else {
            EXPECT_EQ(apres.carnet, c.ancien);
        }
        ASSERT_EQ(lu.has_value(), c.dernier_attendu.has_value());
        if (lu) {
            EXPECT_EQ(lu->dernier, *c.dernier_attendu);
            EXPECT_EQ(lu->code, QString::fromUtf8(c.code_attendu));
        }
        // Taken over once: a later opening changes nothing more.
        EXPECT_EQ(recus::charger(d.chemin(), QStringLiteral("e1")), lu);
    }
}

TEST(Recus, DeuxFilsMilleNumerosChacun) {
    soutien::DossierTemporaire d;
    recus::enregistrer(carnet("e1", "01", "LBH", 0), d.chemin());
    constexpr int PAR_FIL = 1000;
    std::vector<QString> a, b;
    std::atomic<bool> echec{false};
    auto tirer = [&](std::vector<QString>& sortie) {
        try {
            for (int i = 0; i < PAR_FIL; ++i)
                sortie.push_back(recus::numero_suivant(2026, d.chemin(), QStringLiteral("e1")));
        } catch (...) {
            echec = true;
        }
    };
    std::thread premier(tirer, std::ref(a));
    std::thread second(tirer, std::ref(b));
    premier.join();
    second.join();
    ASSERT_FALSE(echec.load());
    QSet<QString> tous;
    for (const auto& n : a) tous.insert(n);
    for (const auto& n : b) tous.insert(n);
    EXPECT_EQ(tous.size(), 2 * PAR_FIL);
    // Each thread sees its own numbers go up, and together they use 1 to 2000 without a gap.
    for (const auto* fil : {&a, &b}) {
        for (size_t i = 1; i < fil->size(); ++i) EXPECT_LT(rang((*fil)[i - 1]), rang((*fil)[i]));
    }
    EXPECT_TRUE(tous.contains(QStringLiteral("REC-LBH-2026-P01-02000")));
    EXPECT_EQ(recus::charger(d.chemin(), QStringLiteral("e1"))->dernier, 2 * PAR_FIL);
}

// Draws numbers without end, printing each one once it is returned.
SCENARIO_ENFANT(numeroteur) {
    QCoreApplication application(argc, argv);
    const QString dossier = QString::fromLocal8Bit(argv[1]);
    for (;;) {
        const QString n = recus::numero_suivant(2026, dossier, QStringLiteral("e1"));
        std::fputs((n.toStdString() + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
}

TEST(Recus, UnRedemarrageNeRevientJamaisEnArriere) {
    soutien::DossierTemporaire d;
    recus::enregistrer(carnet("e1", "01", "LBH", 0), d.chemin());
    soutien::Enfant enfant(soutien::Enfant::moi_meme(), {QStringLiteral("--enfant=numeroteur"), d.chemin()},
                           soutien::environnement_enfant(d.chemin()));
    ASSERT_TRUE(enfant.attendre_que([&] { return recus::charger(d.chemin(), QStringLiteral("e1"))->dernier >= 30; }));
    enfant.signaler(SIGKILL);  // a power cut in the middle of the numbering
    const soutien::Issue issue = enfant.fin();
    EXPECT_EQ(issue.signal, SIGKILL);
    long long plus_grand = 0;
    for (const QByteArray& ligne : issue.sortie.split('\n')) {
        if (!ligne.isEmpty()) plus_grand = std::max(plus_grand, rang(QString::fromUtf8(ligne)));
    }
    // The number the file reached was stored before it was printed: the one before it was printed.
    ASSERT_GE(plus_grand, 29);
    // After the restart, and even when the instance hands the same book back with its own counter.
    attente::interne::oublier_les_verifications();
    recus::enregistrer(carnet("e1", "01", "LBH", 0), d.chemin());
    const long long suivant = rang(recus::numero_suivant(2026, d.chemin(), QStringLiteral("e1")));
    EXPECT_GT(suivant, plus_grand);
}
