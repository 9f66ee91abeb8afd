// CTest label: listes
// The families, schools and teachers screens: how their rows read (children joined, an empty
// relationship kept empty, the contract's code when its label is missing, a count of 0 written
// 0), their lists against the demo instance with the server's counts, the schools screen without
// any bar, each screen's empty sentence over a bare server, the search that needs the network,
// and the workspace of the demo account that builds every list screen of its menu.
#include "ui/etablissement/listes_bureau.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "soutien/clavier_souris.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "ui/api/listes_relais.h"
#include "ui/cadre/espace.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;
namespace ae = api::etablissement;
using listes::Relais;
using soutien::InstanceDemo;

// The static local is built on the first call and shared from then on. Only the Bureau fixture
// calls it, so the Hors and Brut tests run without a demo instance.
InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

QString sous_titre(const EcranTableau& e) { return e.entete->sous_titre->text(); }

// Flattens either form of a cell to its text. The flags of a Cellule (fort, code, nombre) are lost
// here, so the tests that care about them read the variant directly.
QString texte(const Valeur& v) {
    return std::holds_alternative<QString>(v) ? std::get<QString>(v) : std::get<tableau::Cellule>(v).texte;
}
QStringList textes(const std::vector<Valeur>& cases) {
    QStringList t;
    for (const Valeur& v : cases) t << texte(v);
    return t;
}

// The dash expected where an optional value is empty. The guardian's relationship is the
// exception: its empty cell stays an empty string.
const QString TIRET = QStringLiteral("\u2014");

// Nothing has to answer at this address: the tests on this fixture only call cellules, cible and
// reglages, which work on records built in the test.
struct Hors : ::testing::Test {
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
};

TEST_F(Hors, cellules_des_familles) {
    EcranFamilles e(&client, nullptr);
    // The second guardian has no relationship, phone or district, which gives "", dash, dash. Its
    // child's text ends with a bare separator and must come through untouched, not trimmed. The
    // third has no children, so the joined column becomes a dash too.
    const struct {
        ae::Tuteur tuteur;
        QStringList attendu;
    } cas[] = {
        {{.identifiant = "1",
          .nom_complet = "Moussa Diop",
          .telephone = "77 000 00 01",
          .lien = "Père",
          .quartier = "Médina",
          .enfants = {"Awa Diop · CM2", "Ali Diop · CE1"}},
         {"Moussa Diop", "Père", "77 000 00 01", "Médina", "Awa Diop · CM2 ; Ali Diop · CE1"}},
        {{.identifiant = "2", .nom_complet = "Fatou Sall", .enfants = {"Binta Sall · "}},
         {"Fatou Sall", "", TIRET, TIRET, "Binta Sall · "}},
        {{.identifiant = "3", .nom_complet = "Ibrahima Ba", .lien = "Oncle"},
         {"Ibrahima Ba", "Oncle", TIRET, TIRET, TIRET}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tuteur.nom_complet.toStdString());
        const std::vector<Valeur> cases = e.cellules(c.tuteur);
        EXPECT_EQ(textes(cases), c.attendu);
        // std::get throws if the name comes as a plain string, so this line also requires the
        // first value to be a Cellule.
        EXPECT_TRUE(std::get<tableau::Cellule>(cases[0]).fort);
        EXPECT_EQ(e.cible(c.tuteur), (Cible{{QStringLiteral("parents"), c.tuteur.identifiant}}));
    }
    // Column indexes start at 0: 4 is the children column, the last of the five.
    EXPECT_EQ(e.reglages.etire, 4);
}

TEST_F(Hors, cellules_des_ecoles_et_des_enseignants) {
    EcranEcoles ecoles(&client, nullptr);
    const ae::EcoleDuPerimetre pleine{.identifiant = "5",
                                      .nom = "Les Filaos",
                                      .sigle = "LF",
                                      .ville = "Dakar",
                                      .quartier = "Fann",
                                      .telephone = "33 800 00 00",
                                      .directeur = "M. Ndiaye",
                                      .eleves = 1250,
                                      .classes = 12,
                                      .enseignants = 0};
    std::vector<Valeur> cases = ecoles.cellules(pleine);
    // Counts are written as bare digits, 1250 without a thousands separator, and the explicit 0
    // teachers reads "0", not a dash.
    EXPECT_EQ(textes(cases),
              (QStringList{"Les Filaos", "LF", "Dakar", "Fann", "M. Ndiaye", "33 800 00 00", "1250", "12", "0"}));
    EXPECT_TRUE(std::get<tableau::Cellule>(cases[1]).code);
    // Columns 6, 7 and 8 are the pupils, classes and teachers. The streamed index names the column
    // that fails.
    for (int i : {6, 7, 8}) EXPECT_TRUE(std::get<tableau::Cellule>(cases[static_cast<std::size_t>(i)]).nombre) << i;
    // With only an id and a name set, the missing texts become dashes while the three counts left
    // at their defaults still read "0".
    EXPECT_EQ(textes(ecoles.cellules({.identifiant = "6", .nom = "Annexe"})),
              (QStringList{"Annexe", TIRET, TIRET, TIRET, TIRET, TIRET, "0", "0", "0"}));

    EcranEnseignants profs(&client, nullptr);
    // The three teachers cover the contract column's fallback: the label when there is one even
    // though the code is also set, the code "vacation" when the label is empty, and the dash when
    // both are.
    const struct {
        ae::EnseignantDuPerimetre prof;
        QStringList attendu;
    } cas[] = {
        {{.identifiant = "9",
          .nom_complet = "Aminata Fall",
          .fonction = "Titulaire",
          .type_contrat = "cdi",
          .contrat = "Contrat à durée indéterminée",
          .telephone = "70 1",
          .classes = 3,
          .matieres = "Français, Histoire"},
         {"Aminata Fall", "Titulaire", "Contrat à durée indéterminée", "70 1", "3", "Français, Histoire"}},
        {{.identifiant = "10", .nom_complet = "Omar Sy", .type_contrat = "vacation"},
         {"Omar Sy", TIRET, "vacation", TIRET, "0", TIRET}},
        {{.identifiant = "11", .nom_complet = "Rama Kane"}, {"Rama Kane", TIRET, TIRET, TIRET, "0", TIRET}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.prof.nom_complet.toStdString());
        EXPECT_EQ(textes(profs.cellules(c.prof)), c.attendu);
        EXPECT_EQ(profs.cible(c.prof), (Cible{{QStringLiteral("enseignants"), c.prof.identifiant}}));
    }
    EXPECT_EQ(profs.reglages.etire, 5);
}

// A bare server answering every request with one empty list of each kind.
TEST(Brut, chaque_ecran_dit_sa_phrase_sur_une_liste_vide) {
    // One body carries all three keys, so the handler can ignore the request and still serve
    // whichever screen asks. The handler captures it by reference, so it is declared before the
    // server and outlives it.
    const QByteArray corps = R"({"parents": [], "ecoles": [], "enseignants": [], "total": 0})";
    soutien::ServeurBrut serveur{[&](soutien::ServeurBrut&, int fd, const QByteArray&) {
        // Content-Length is computed from the body, so the text above can change without breaking
        // the response.
        soutien::ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                         "Content-Length: " +
                                             QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
    }};
    api::client::ClientApi client(QString::fromUtf8(serveur.adresse()) + QStringLiteral("/api/v1"),
                                  api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    EcranFamilles familles(&client, nullptr);
    EcranEcoles ecoles(&client, nullptr);
    EcranEnseignants profs(&client, nullptr);
    const std::pair<EcranTableau*, QString> cas[] = {
        {&familles, QStringLiteral("Aucun tuteur rattaché aux élèves de cette école.")},
        {&ecoles, QStringLiteral("Aucune école dans votre périmètre.")},
        {&profs, QStringLiteral("Aucun enseignant affecté à une classe de cette école.")},
    };
    for (const auto& [ecran, phrase] : cas) {
        SCOPED_TRACE(ecran->reglages.titre.toStdString());
        ASSERT_TRUE(listes::lire(*ecran));
        // Zero rows alone would also fit a reading that failed. Requiring a served answer first
        // proves that the sentence below describes an empty list; on failure the banner's text is
        // printed.
        ASSERT_TRUE(ecran->servi.has_value()) << ecran->bandeau->texte().toStdString();
        EXPECT_EQ(sous_titre(*ecran), phrase);
        EXPECT_EQ(ecran->tableau->rowCount(), 0);
        EXPECT_TRUE(ecran->bandeau->isHidden());
    }
}

// The relay is declared before the client because the client's initializer uses it; members are
// built in this order and destroyed in reverse.
struct Bureau : ::testing::Test {
    Relais relais;
    std::unique_ptr<api::client::ClientApi> client =
        listes::client_de(demo(), relais, demo().identifiant(), demo().mot_de_passe());
    void SetUp() override {
        // Gives the client the first school listed for the account, so the lists read later are
        // asked for with a school set.
        client->ecole = valeurs::texte_de(client->get(QStringLiteral("/moi/"))["ecoles"][0], "id");
        // Cleared after the request above, so that the addresses a test counts are its own.
        relais.adresses.clear();
    }
};

TEST_F(Bureau, les_ecoles_sans_barre_comptent_des_ecoles) {
    EcranEcoles e(client.get(), nullptr);
    EXPECT_EQ(e.champ, nullptr);
    EXPECT_EQ(e.filtre, nullptr);
    // Without a search field or filter, the table itself must be the first item of the layout,
    // with no empty bar left above it.
    EXPECT_EQ(e.corps->itemAt(0)->widget(), e.tableau);
    EXPECT_EQ(e.reglages.titre, QStringLiteral("Écoles"));
    ASSERT_TRUE(listes::lire(e));
    const auto [lues, total, p] = ae::ecoles(*client);
    // An empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(lues.isEmpty());
    ASSERT_EQ(e.tableau->rowCount(), lues.size());
    EXPECT_EQ(sous_titre(e), QString::number(total) + QStringLiteral(" écoles"));
    // Rows are compared by index, so the table must keep the server's order as well as its values.
    // Columns 0, 6 and 8 are the name, pupils and teachers.
    for (int r = 0; r < lues.size(); ++r) {
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 0), lues[r].nom);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 6), QString::number(lues[r].eleves));
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 8), QString::number(lues[r].enseignants));
    }
    // Offline and nothing kept (no cache): the sentence, the rows kept.
    relais.coupe = true;
    // The reading still returns true with the relay cut: it tells that the reading ended, not that
    // it succeeded. The outcome is in the banner.
    ASSERT_TRUE(listes::lire(e));
    EXPECT_EQ(e.bandeau->texte(),
              QStringLiteral("Pas de connexion, et rien en mémoire : ouvrez une fois le poste avec du réseau."));
    EXPECT_EQ(e.tableau->rowCount(), lues.size());
}

// The two searchable screens: the server's list and count, a one-letter term not sent, a term of
// two letters sent, nothing found, and offline the search sentence over the rows kept. The terms
// are typed into the search field.
TEST_F(Bureau, familles_et_enseignants_cherchent_chez_le_serveur) {
    const auto [tuteurs, total_tuteurs, p1] = ae::parents(*client);
    const auto [profs, total_profs, p2] = ae::enseignants(*client);
    ASSERT_FALSE(tuteurs.isEmpty());
    ASSERT_FALSE(profs.isEmpty());
    EcranFamilles familles(client.get(), nullptr);
    EcranEnseignants enseignants(client.get(), nullptr);
    const struct {
        EcranTableau* ecran;
        QString chemin, premier, unite, vide_cherche, chercher;
        long long total;
        qsizetype lignes;
    } cas[] = {
        {&familles, "/parents/", tuteurs.first().nom_complet, "tuteurs",
         "Aucun tuteur de ce nom au guichet de cette école.", "Nom du tuteur…", total_tuteurs, tuteurs.size()},
        {&enseignants, "/enseignants/", profs.first().nom_complet, "enseignants",
         "Aucun enseignant de ce nom dans l'école regardée.", "Nom de l'enseignant…", total_profs, profs.size()},
    };
    // The previous pass leaves the relay cut and its addresses recorded. Both are reset so the
    // request counts 1 to 4 hold for each screen.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.chemin.toStdString());
        relais.coupe = false;
        relais.adresses.clear();
        EcranTableau& e = *c.ecran;
        ASSERT_NE(e.champ, nullptr);
        EXPECT_EQ(e.champ->placeholderText(), c.chercher);
        ASSERT_TRUE(listes::lire(e));
        ASSERT_EQ(e.tableau->rowCount(), c.lignes);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, 0, 0), c.premier);
        const QString phrase = QString::number(c.total) + QLatin1Char(' ') + c.unite;
        // Only the start is compared, as the subtitle may go on after the count and unit.
        EXPECT_TRUE(sous_titre(e).startsWith(phrase)) << sous_titre(e).toStdString();

        soutien::taper(e.champ, QStringLiteral("x"));
        // The first reading was request 1, so this one is the second. A single letter does trigger
        // a reading, but without the q parameter, and the full list stays.
        ASSERT_TRUE(listes::attendre([&] { return relais.vers(c.chemin).size() == 2; }));
        EXPECT_FALSE(listes::porte(relais.vers(c.chemin).last(), QStringLiteral("q")));
        EXPECT_EQ(e.tableau->rowCount(), c.lignes);

        soutien::taper(e.champ, QStringLiteral("zzqq"));
        ASSERT_TRUE(listes::attendre([&] { return relais.vers(c.chemin).size() == 3; }));
        // The term is exactly "zzqq", not "xzzqq": typing through this helper replaces what the
        // field held.
        EXPECT_EQ(listes::parametre(relais.vers(c.chemin).last(), QStringLiteral("q")), QStringLiteral("zzqq"));
        EXPECT_EQ(sous_titre(e), c.vide_cherche);

        // Emptying the field brings the full list back, so the offline step below starts from rows
        // it can be seen to keep.
        soutien::taper(e.champ, QString());
        ASSERT_TRUE(listes::attendre([&] { return relais.vers(c.chemin).size() == 4; }));
        ASSERT_EQ(e.tableau->rowCount(), c.lignes);

        relais.coupe = true;
        soutien::taper(e.champ, QStringLiteral("ab"));
        // "ab" is long enough to be a real search, and it needs the server. The wait is on the
        // banner's sentence here instead of a request count.
        ASSERT_TRUE(listes::attendre([&] { return e.bandeau->texte() == ecran::RECHERCHE_HORS_LIGNE; }))
            << e.bandeau->texte().toStdString();
        EXPECT_EQ(e.tableau->rowCount(), c.lignes);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, 0, 0), c.premier);
        e.hide();
    }
}

TEST_F(Bureau, l_espace_du_compte_construit_les_listes_de_son_menu) {
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), QStringLiteral("demo"));
    const capacites::Capacites capacites =
        capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
    const api::instance::Marque marque;
    espace::OptionsEspace options;
    options.dossier = dossier.chemin();
    // The workspace receives pointers to these locals; they are declared before it and so outlive
    // it. The options are moved in and must not be read afterwards.
    espace::Espace espace(client.get(), &capacites, &marque, &cache, nullptr, nullptr, nullptr, std::move(options));
    // The null pointer passed as modele only carries a type: decltype turns it into the target of
    // the dynamic_cast, which gives null for a screen of another class. A failed ASSERT leaves the
    // lambda alone, so the other codes are still checked.
    const auto attendu = [&](const char* code, auto* modele) {
        SCOPED_TRACE(code);
        const QString c = QString::fromLatin1(code);
        ASSERT_TRUE(espace.a_l_ecran(c));
        EXPECT_NE(dynamic_cast<decltype(modele)>(espace.ecran_de(c)), nullptr);
    };
    attendu("eleves", static_cast<EcranScolarite*>(nullptr));
    attendu("parents", static_cast<EcranFamilles*>(nullptr));
    attendu("ecoles", static_cast<EcranEcoles*>(nullptr));
    attendu("enseignants", static_cast<EcranEnseignants*>(nullptr));
    attendu("absences", static_cast<EcranAbsences*>(nullptr));

    // Opened from the menu, the families screen reads its list and opens a guardian's record.
    espace.resize(1280, 800);
    soutien::montrer(espace);
    // Forgets the requests made while the screens were built above, so that the single /parents/
    // request expected below belongs to the opening from the menu.
    relais.adresses.clear();
    auto* familles = soutien::ouvrir_du_menu<EcranFamilles>(espace, QStringLiteral("parents"));
    ASSERT_NE(familles, nullptr);
    ASSERT_EQ(espace.ecran_courant(), familles);
    EXPECT_EQ(relais.vers(QStringLiteral("/parents/")).size(), 1);
    ASSERT_GT(familles->tableau->rowCount(), 0);
}

}  // namespace
