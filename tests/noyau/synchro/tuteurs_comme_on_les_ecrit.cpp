// CTest label: noms_comme_on_les_ecrit
// Guardians' names as schools of Senegal, Mali, Burkina Faso and Côte d'Ivoire write them, on the
// roads that make a family account (the pupil import under a plain header and under « Nom et
// prénom du tuteur », a pupil created through the API with `tuteur_nom`, the parents import under
// « Prénom et nom du parent » and « Nom et prénom du parent »), in the Lycée de la Médina of Dakar
// and in the demo's first school: the capitals mark the surname wherever they stand, the
// honorifics are taken off wherever they stand, a given name's first piece (« Serigne »,
// « Sokhna », « Mame ») stays with the given name, and a sibling whose guardian is written without
// the honorific or that first piece joins the same family. Each expectation is read back from the
// parent accounts the API holds.
#include "noyau/synchro/tuteurs_d_une_ecole.h"
#include "soutien/ecole_dakar.h"

namespace {

using namespace tuteurs_essai;

// Under a header that names no order, and through the API: the given names first, as the
// import's template asks (« Sékoba Dalomé »), unless capitals say otherwise.
const Tuteur PRENOM_D_ABORD[] = {
    {"Aminata THIAW", nullptr, "Aminata", "Thiaw"},                       // Senegal
    {"El Hadji Moussa DIENG", "Moussa DIENG", "Moussa", "Dieng"},         // Senegal
    {"Adja Fatou DIOP", "Fatou DIOP", "Fatou", "Diop"},                   // Senegal
    {"Aja Khady SARR", "Khady Sarr", "Khady", "Sarr"},                    // Senegal
    {"Imam Ousmane Fall", "Ousmane Fall", "Ousmane", "Fall"},             // Senegal
    {"Serigne Modou NDIAYE", "Modou NDIAYE", "Serigne Modou", "Ndiaye"},  // Senegal
    {"Sokhna Awa Mbaye", "Awa Mbaye", "Sokhna Awa", "Mbaye"},             // Senegal
    {"Mame Diarra BOUSSO", nullptr, "Mame Diarra", "Bousso"},             // Senegal
    {"Souleymane Thiaw", nullptr, "Souleymane", "Thiaw"},                 // Senegal
    {"NDIAYE Serigne Saliou", nullptr, "Serigne Saliou", "Ndiaye"},       // Senegal
    {"Hadja Salimata KABORÉ", "Salimata KABORÉ", "Salimata", "Kaboré"},   // Burkina Faso
    {"Alhadji Issa OUÉDRAOGO", "Issa Ouédraogo", "Issa", "Ouédraogo"},    // Burkina Faso
    {"El Hadj Bakary TRAORÉ", "Bakary Traoré", "Bakary", "Traoré"},       // Mali
    {"Mme Kadiatou Keïta", "Kadiatou KEÏTA", "Kadiatou", "Keïta"},        // Mali
    {"KOUASSI Aya Bernadette", nullptr, "Aya Bernadette", "Kouassi"},     // Côte d'Ivoire
    {"Dr Yao Kouamé", "Yao KOUAMÉ", "Yao", "Kouamé"},                     // Côte d'Ivoire
};

// Under a header that puts the surname first (« Nom et prénom du tuteur »).
const Tuteur NOM_D_ABORD[] = {
    {"Diop Adja Fatou", "Diop Fatou", "Fatou", "Diop"},                       // Senegal
    {"Ndiaye Serigne Modou", "Ndiaye Modou", "Serigne Modou", "Ndiaye"},      // Senegal
    {"Sokhna Mariama Sy", nullptr, "Sokhna Mariama", "Sy"},                   // Senegal
    {"Thiaw Souleymane", nullptr, "Souleymane", "Thiaw"},                     // Senegal
    {"Imam Fall Ousmane", "Fall Ousmane", "Ousmane", "Fall"},                 // Senegal
    {"SAWADOGO Adja Rasmata", "Sawadogo Rasmata", "Rasmata", "Sawadogo"},     // Burkina Faso
    {"Coulibaly El Hadj Seydou", "Coulibaly Seydou", "Seydou", "Coulibaly"},  // Mali
    {"Ouattara Hadja Mariam", "OUATTARA Mariam", "Mariam", "Ouattara"},       // Côte d'Ivoire
};

QString numero_senegal(int chemin, int i) {
    return u("77 5%1%2 %3 %4").arg(chemin).arg(i / 10).arg(10 + i % 10).arg(40 + chemin);
}
QString numero_mali(int chemin, int i) { return u("76 %1 %2 %3").arg(40 + chemin).arg(10 + i).arg(55); }

// The Lycée de la Médina, or the demo's first school, its active year and a class of it (Mali).
Ecole de_l_essai(const soutien::InstanceDemo& instance, bool dakar) {
    Ecole e;
    if (dakar) {
        const soutien::EcoleDakar& d = soutien::creer_ecole_dakar(instance);
        e = {d.ecole, d.annee, d.classe, u(soutien::EcoleDakar::CLASSE), {}, numero_senegal};
    } else {
        const std::vector<Json> ecoles = instance.lignes(u("ecoles"));
        EXPECT_FALSE(ecoles.empty());
        if (ecoles.empty()) return e;
        e.ecole = valeurs::texte_de(ecoles.front(), "id");
        EXPECT_EQ(valeurs::texte_de(ecoles.front(), "pays"), u("Mali"));
        for (const Json& a : instance.lignes(u("annees-scolaires")))
            if (valeurs::texte_de(a, "ecole") == e.ecole && valeurs::champ(a, "est_active") == Json(true))
                e.annee = valeurs::texte_de(a, "id");
        for (const Json& c : instance.lignes(u("classes")))
            if (valeurs::texte_de(c, "annee_scolaire") == e.annee) {
                e.classe_id = valeurs::texte_de(c, "id");
                e.classe = valeurs::texte_de(c, "nom");
                break;
            }
        e.numero = numero_mali;
    }
    return e;
}

std::function<Ecole(const soutien::InstanceDemo&)> ecole(bool dakar) {
    return [dakar](const soutien::InstanceDemo& i) { return de_l_essai(i, dakar); };
}

const char* nom_de(bool dakar) { return dakar ? "Lycée de la Médina — Dakar" : "école de la démo"; }

}  // namespace

TEST(TuteursCommeOnLesEcrit, LImportDesElevesSousLesDeuxOrdres) {
    for (const bool dakar : {true, false}) {
        SCOPED_TRACE(nom_de(dakar));
        Poste p(ecole(dakar));
        ASSERT_FALSE(p.e.annee.isEmpty());
        ASSERT_FALSE(p.e.classe_id.isEmpty());
        par_l_import_des_eleves(p, u("Nom du tuteur"), p.du_pays(PRENOM_D_ABORD), 1);
        par_l_import_des_eleves(p, u("Nom et prénom du tuteur"), p.du_pays(NOM_D_ABORD), 2);
    }
}

TEST(TuteursCommeOnLesEcrit, LApiEtSonTuteurNom) {
    for (const bool dakar : {true, false}) {
        SCOPED_TRACE(nom_de(dakar));
        Poste p(ecole(dakar));
        ASSERT_FALSE(p.e.annee.isEmpty());
        par_l_api(p, p.du_pays(PRENOM_D_ABORD), 3);
    }
}

TEST(TuteursCommeOnLesEcrit, LImportDesParentsSousLesDeuxOrdres) {
    // Each order on a school of its own instance: the two tables share guardians' names.
    for (const bool dakar : {true, false})
        for (const bool prenom_d_abord : {true, false}) {
            const char* entete = prenom_d_abord ? "Prénom et nom du parent" : "Nom et prénom du parent";
            SCOPED_TRACE(nom_de(dakar));
            SCOPED_TRACE(entete);
            Poste p(ecole(dakar));
            ASSERT_FALSE(p.e.annee.isEmpty());
            par_l_import_des_parents(p, u(entete), prenom_d_abord ? p.du_pays(PRENOM_D_ABORD) : p.du_pays(NOM_D_ABORD),
                                     prenom_d_abord ? 4 : 5);
        }
}

TEST(TuteursCommeOnLesEcrit, UnSecondImportQuiChangeLeTuteur) {
    for (const bool dakar : {true, false}) {
        SCOPED_TRACE(nom_de(dakar));
        Poste p(ecole(dakar));
        ASSERT_FALSE(p.e.annee.isEmpty());
        const QString diop = p.e.numero(6, 1), dieng = p.e.numero(6, 2), thiaw = p.e.numero(6, 3);
        // Four children: the first, second and fourth of Adja Fatou Diop, the third of Moussa Dieng.
        const char* const prenoms[] = {"Changé0", "Resté1", "Dieng2", "Changé3"};
        const auto liste = [&](const QString& premier, const QString& numero_premier, const QString& quatrieme,
                               const QString& numero_quatrieme) {
            return QList<Rangee>{p.rangee(u(prenoms[0]), premier, numero_premier),
                                 p.rangee(u(prenoms[1]), u("Adja Fatou DIOP"), diop),
                                 p.rangee(u(prenoms[2]), u("El Hadji Moussa DIENG"), dieng),
                                 p.rangee(u(prenoms[3]), quatrieme, numero_quatrieme)};
        };
        const QStringList ids =
            p.importer(u("Nom du tuteur"), liste(u("Adja Fatou DIOP"), diop, u("Fatou DIOP"), diop));
        ASSERT_EQ(ids.size(), 4);
        ASSERT_EQ(p.familles_de(ids[0]).size(), 1u);
        const QString famille_diop = valeurs::texte_de(p.familles_de(ids[0]).front(), "id");
        // The same list again, every pupil updated: the first child's guardian a new one (Aminata
        // Thiaw, a family of her own to open), the fourth's the guardian of the third child.
        p.importer(u("Nom du tuteur"), liste(u("Aminata THIAW"), thiaw, u("Moussa DIENG"), dieng),
                   importation::METTRE_A_JOUR);
        const auto seule = [&](const QString& id, const char* prenom, const char* nom) {
            const std::vector<Json> f = p.familles_de(id);
            EXPECT_EQ(f.size(), 1u) << id.toStdString() << " : une famille, pas deux";
            return f.size() == 1 && f[0]["prenom"] == prenom && f[0]["nom"] == nom ? valeurs::texte_de(f[0], "id")
                                                                                   : QString();
        };
        EXPECT_FALSE(seule(ids[0], "Aminata", "Thiaw").isEmpty());
        EXPECT_EQ(seule(ids[1], "Fatou", "Diop"), famille_diop);
        const QString famille_dieng = seule(ids[2], "Moussa", "Dieng");
        EXPECT_FALSE(famille_dieng.isEmpty());
        EXPECT_EQ(seule(ids[3], "Moussa", "Dieng"), famille_dieng);
        // The first family holds the child who stayed only.
        for (const Json& f : soutien::toutes(p.client, u("parents")))
            if (valeurs::texte_de(f, "id") == famille_diop) {
                EXPECT_EQ(f["enfants"], Json::array({json::utf8(ids[1])}));
            }
    }
}
