// CTest label: noms_des_registres
// Guardians as the registers of « Groupe scolaire Les Flamboyants — Abidjan », « Collège La
// Réussite — Douala » and « CEG Les Cocotiers — Parakou » write them, on every road that makes a
// family account (the pupil import under a plain header and under « Nom et prénom du tuteur », a
// pupil created through the API with `tuteur_nom`, the parents import under both orders), and
// the same names on the staff import's lines: the married or widowed name after the given names
// or after the surname kept with the surname, « Feu » and « Mallam » no given name, and the
// sibling whose guardian is written without the tie or the title joining the same family, at his
// number only. Each expectation is read back from the rows the API holds.
#include "noyau/synchro/tuteurs_d_une_ecole.h"
#include "regles/importation/importation_personnel.h"
#include "soutien/ecoles_des_registres.h"

namespace {

using namespace tuteurs_essai;

// Under a header that names no order, and through the API: the given names first, the surname
// in capitals.
const Tuteur PRENOM_D_ABORD[] = {
    {"TRAORÉ Aminata épouse OUATTARA", "TRAORÉ Aminata", "Aminata", "Traoré épouse Ouattara", "*"},
    {"KOUASSI Aya ép. KONAN", "Aya KOUASSI", "Aya", "Kouassi ép. Konan", "*"},
    {"Mme KONÉ Mariam Vve DIABATÉ", "Mariam KONÉ veuve DIABATÉ", "Mariam", "Koné vve Diabaté", "*"},
    {"Feu KOFFI Ahou", "KOFFI Ahou", "Ahou", "Koffi", "*"},
    {"Marie NGONO Epse FOTSO", "NGONO Marie", "Marie", "Ngono epse Fotso", "*"},
    {"ATANGANA Jeanne née MBALLA", "Jeanne ATANGANA", "Jeanne", "Atangana née Mballa", "*"},
    {"Mallam ABOUBAKAR Oumarou", "Oumarou ABOUBAKAR", "Oumarou", "Aboubakar", "CM"},
    {"AGOSSOU Pélagie Vve HOUNSOU", "Pélagie AGOSSOU", "Pélagie", "Agossou vve Hounsou", "*"},
    {"Feu HOUNKPÈ Codjo", "Codjo HOUNKPÈ", "Codjo", "Hounkpè", "*"},
};

// Under a header that puts the surname first, without capitals.
const Tuteur NOM_D_ABORD[] = {
    {"Traoré Aminata épouse Ouattara", "Traoré Aminata", "Aminata", "Traoré épouse Ouattara", "*"},
    {"kouassi aya ép. konan", "Kouassi Aya", "Aya", "Kouassi ép. Konan", "*"},
    {"Koffi Ahou", "Feu Koffi Ahou", "Ahou", "Koffi", "*"},
    {"Ngono Marie Epse Fotso", "Ngono Marie", "Marie", "Ngono epse Fotso", "*"},
    {"Essomba ép. Ndongo Thérèse", "Essomba Thérèse", "Thérèse", "Essomba ép. Ndongo", "*"},
    {"Agossou Pélagie veuve Hounsou", "AGOSSOU Pélagie Vve HOUNSOU", "Pélagie", "Agossou veuve Hounsou", "*"},
};

// A guardian written with one name and his title: no given name is left for the parents import,
// which asks for one; the pupils' roads write him.
const Tuteur UN_NOM[] = {
    {"Mallam Aboubakar", "Aboubakar", "Mallam", "Aboubakar", "CM"},
    {"Feu Mallam Bouba", "BOUBA", "Mallam", "Bouba", "CM"},
};

template <std::size_t N, std::size_t M>
std::vector<Tuteur> avec(const Poste& p, const Tuteur (&a)[N], const Tuteur (&b)[M]) {
    std::vector<Tuteur> r = p.du_pays(a);
    for (const Tuteur& t : p.du_pays(b)) r.push_back(t);
    return r;
}

enum class Ville { Abidjan, Douala, Parakou };
const Ville VILLES[] = {Ville::Abidjan, Ville::Douala, Ville::Parakou};

const char* nom_de(Ville v) {
    return v == Ville::Abidjan  ? soutien::EcolesDesRegistres::ABIDJAN
           : v == Ville::Douala ? soutien::EcolesDesRegistres::DOUALA
                                : soutien::EcolesDesRegistres::PARAKOU;
}

// The school, its numbers as its office writes them today: ten digits in Côte d'Ivoire and Benin
// (« 07 07 … », « 01 97 … »), nine in Cameroon (« 677 … »).
Ecole de_la_ville(const soutien::InstanceDemo& instance, Ville v) {
    const soutien::EcolesDesRegistres& s = soutien::creer_ecoles_des_registres(instance);
    const soutien::EcoleDuPays& e = v == Ville::Abidjan ? s.abidjan : v == Ville::Douala ? s.douala : s.parakou;
    const QString debut = v == Ville::Abidjan ? u("07 07 ") : v == Ville::Douala ? u("677 ") : u("01 97 ");
    const QString region = v == Ville::Abidjan ? u("CI") : v == Ville::Douala ? u("CM") : u("BJ");
    return {e.ecole, e.annee, e.classe, e.classe_nom, region, [debut](int chemin, int i) {
                return debut + u("%1%2 %3 %4").arg(chemin).arg(i / 10).arg(10 + i % 10).arg(40 + chemin);
            }};
}

}  // namespace

TEST(TuteursDesRegistres, LImportDesElevesSousLesDeuxOrdres) {
    for (const Ville v : VILLES) {
        SCOPED_TRACE(nom_de(v));
        Poste p([v](const soutien::InstanceDemo& i) { return de_la_ville(i, v); });
        {
            SCOPED_TRACE("Nom du tuteur");
            par_l_import_des_eleves(p, u("Nom du tuteur"), avec(p, PRENOM_D_ABORD, UN_NOM), 1);
        }
        SCOPED_TRACE("Nom et prénom du tuteur");
        par_l_import_des_eleves(p, u("Nom et prénom du tuteur"), p.du_pays(NOM_D_ABORD), 2);
    }
}

TEST(TuteursDesRegistres, LApiEtSonTuteurNom) {
    for (const Ville v : VILLES) {
        SCOPED_TRACE(nom_de(v));
        Poste p([v](const soutien::InstanceDemo& i) { return de_la_ville(i, v); });
        par_l_api(p, avec(p, PRENOM_D_ABORD, UN_NOM), 3);
    }
}

TEST(TuteursDesRegistres, LImportDesParentsSousLesDeuxOrdres) {
    for (const Ville v : VILLES)
        for (const bool prenom_d_abord : {true, false}) {
            const char* entete = prenom_d_abord ? "Prénom et nom du parent" : "Nom et prénom du parent";
            SCOPED_TRACE(nom_de(v));
            SCOPED_TRACE(entete);
            Poste p([v](const soutien::InstanceDemo& i) { return de_la_ville(i, v); });
            par_l_import_des_parents(p, u(entete), prenom_d_abord ? p.du_pays(PRENOM_D_ABORD) : p.du_pays(NOM_D_ABORD),
                                     prenom_d_abord ? 4 : 5);
        }
}

namespace {

// The staff import under `entete`: one member of staff per name of the table; each read back
// from the staff rows the API holds, with the given names and surname of the table.
void par_l_import_du_personnel(Poste& p, const QString& entete, const std::vector<Tuteur>& table, int chemin) {
    p.tirees << u("postes") << u("personnel");
    p.tirer();
    const QString poste = valeurs::texte_de(p.miroir.lister(u("postes")).front(), "nom");
    QList<Rangee> lignes;
    for (std::size_t i = 0; i < table.size(); ++i)
        lignes << Rangee{u(table[i].ecrit), p.e.numero(chemin, static_cast<int>(i)), poste, 90000LL};
    importation::Connu connu(p.miroir, p.e.ecole);
    importation::MoteurPersonnel moteur(connu, p.e.annee);
    importation::Lecture lecture = p.lire(moteur, {entete, u("Téléphone"), u("Poste"), u("Salaire")},
                                          {u("nom_complet"), u("telephone"), u("poste"), u("salaire_mensuel")}, lignes);
    ASSERT_EQ(lecture.lignes.size(), lignes.size());
    for (const importation::LigneLue& l : lecture.lignes)
        EXPECT_EQ(l.statut, importation::CREER) << l.numero << " " << l.message().toStdString();
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    importation::executer(moteur, lecture, ecrivain.fonction(), {}, {});
    EXPECT_EQ(p.file.nombre(), 0);
    std::map<QString, Json> par_numero;
    for (const Json& l : soutien::toutes(p.client, u("personnel")))
        if (valeurs::texte_de(l, "ecole") == p.e.ecole)
            par_numero[chiffres_de(valeurs::texte_de(l, "telephone")).right(8)] = l;
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].ecrit);
        const auto it = par_numero.find(chiffres_de(p.e.numero(chemin, static_cast<int>(i))).right(8));
        ASSERT_TRUE(it != par_numero.end());
        EXPECT_EQ(it->second["prenom"], table[i].prenom);
        EXPECT_EQ(it->second["nom"], table[i].nom);
    }
}

}  // namespace

TEST(TuteursDesRegistres, LImportDuPersonnelSousLesDeuxOrdres) {
    for (const Ville v : VILLES)
        for (const bool prenom_d_abord : {true, false}) {
            const char* entete = prenom_d_abord ? "Prénom et nom" : "Nom et prénom";
            SCOPED_TRACE(nom_de(v));
            SCOPED_TRACE(entete);
            Poste p([v](const soutien::InstanceDemo& i) { return de_la_ville(i, v); });
            par_l_import_du_personnel(p, u(entete), prenom_d_abord ? p.du_pays(PRENOM_D_ABORD) : p.du_pays(NOM_D_ABORD),
                                      prenom_d_abord ? 6 : 7);
        }
}
