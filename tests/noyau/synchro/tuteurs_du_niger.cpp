// CTest label: noms_et_heures_du_pays
// Guardians' names as schools of Niger and Guinea write them, on every road that makes a family
// account (the pupil import under a plain header and under « Nom et prénom du tuteur », a pupil
// created through the API with `tuteur_nom`, the parents import under « Prénom et nom du parent »
// and « Nom et prénom du parent »), in « CES Dan Kassawa — Niamey » and « Groupe scolaire Kaloum
// — Conakry »: the honorifics of each country (« Mallam », « Elh. », « Hadjia », « Elhadj »…)
// taken off before, inside and after the name while a given name is left, the given names that
// look like titles (« Hadjara », « Adjaratou », « Hadiza ») kept, « épouse X » and « née X »
// kept with the surname, and a sibling whose guardian is written without the honorific joining
// the same family. Each expectation is read back from the parent accounts the API holds.
#include "noyau/synchro/tuteurs_d_une_ecole.h"
#include "soutien/ecoles_du_sahel.h"

namespace {

using namespace tuteurs_essai;

// Under a header that names no order, and through the API: the given names first.
const Tuteur PRENOM_D_ABORD[] = {
    {"Mallam Sani GARBA", "Sani GARBA", "Sani", "Garba", "NE"},
    {"Malam Issa Hamani", "Issa Hamani", "Issa", "Hamani", "NE"},
    {"Elh. Boubacar HAMA", "Boubacar HAMA", "Boubacar", "Hama", "*"},
    {"Alhaji Moussa ISSAKA", "Moussa Issaka", "Moussa", "Issaka", "*"},
    {"Hadjia Rabi MAHAMANE", "Rabi MAHAMANE", "Rabi", "Mahamane", "*"},
    {"Hadjara ISSOUFOU", nullptr, "Hadjara", "Issoufou", "*"},
    {"Hadjia Adjaratou SALEY", "Adjaratou SALEY", "Adjaratou", "Saley", "*"},
    {"Hadiza Boubacar", nullptr, "Hadiza", "Boubacar", "NE"},
    {"Alassane DJIBO Elhadj", "Alassane DJIBO", "Alassane", "Djibo", "*"},
    {"Ali Elh. SOUMANA", "Ali SOUMANA", "Ali", "Soumana", "*"},
    {"Mme Haoua SALEY épouse MOUSSA", "Haoua Saley épouse Moussa", "Haoua", "Saley épouse Moussa", "*"},
    {"Mariama HAMIDOU née SEYNI", nullptr, "Mariama", "Hamidou née Seyni", "*"},
    {"Veuve Ramatou OUSMANE", "Ramatou OUSMANE", "Ramatou", "Ousmane", "*"},
    {"Elhadj Mamadou DIALLO", "Mamadou DIALLO", "Mamadou", "Diallo", "GN"},
    {"Hadja Fatoumata Binta BAH", "Fatoumata Binta BAH", "Fatoumata Binta", "Bah", "GN"},
    {"Hadja CAMARA", nullptr, "Hadja", "Camara", "GN"},
    {"Mallam Sékou TOURÉ", nullptr, "Mallam Sékou", "Touré", "GN"},
};

// Under a header that puts the surname first (« Nom et prénom du tuteur »).
const Tuteur NOM_D_ABORD[] = {
    {"Garba Mallam Sani", "Garba Sani", "Sani", "Garba", "NE"},
    {"Hama Elh. Boubacar", "HAMA Boubacar", "Boubacar", "Hama", "*"},
    {"Issoufou Hadjara", nullptr, "Hadjara", "Issoufou", "*"},
    {"Saley épouse Moussa Haoua", "SALEY épouse MOUSSA Haoua", "Haoua", "Saley épouse Moussa", "*"},
    {"Diallo Hadja Kadiatou", "Diallo Kadiatou", "Kadiatou", "Diallo", "GN"},
};

// The Niamey or the Conakry school, its numbers as its office writes them: eight digits in Niger,
// nine in Guinea.
Ecole du_sahel(const soutien::InstanceDemo& instance, bool niamey) {
    const soutien::EcolesDuSahel& s = soutien::creer_ecoles_du_sahel(instance);
    const soutien::EcoleDuPays& e = niamey ? s.niamey : s.conakry;
    const QString indicatif = niamey ? u("96") : u("622");
    return {e.ecole, e.annee, e.classe, e.classe_nom, niamey ? u("NE") : u("GN"), [indicatif](int chemin, int i) {
                return u("%1 %2%3 %4 %5").arg(indicatif).arg(chemin).arg(i / 10).arg(10 + i % 10).arg(40 + chemin);
            }};
}

const char* nom_de(bool niamey) { return niamey ? soutien::EcolesDuSahel::NIAMEY : soutien::EcolesDuSahel::CONAKRY; }

}  // namespace

TEST(TuteursDuNiger, LImportDesElevesSousLesDeuxOrdres) {
    for (const bool niamey : {true, false}) {
        SCOPED_TRACE(nom_de(niamey));
        Poste p([niamey](const soutien::InstanceDemo& i) { return du_sahel(i, niamey); });
        {
            SCOPED_TRACE("Nom du tuteur");
            par_l_import_des_eleves(p, u("Nom du tuteur"), p.du_pays(PRENOM_D_ABORD), 1);
        }
        SCOPED_TRACE("Nom et prénom du tuteur");
        par_l_import_des_eleves(p, u("Nom et prénom du tuteur"), p.du_pays(NOM_D_ABORD), 2);
    }
}

TEST(TuteursDuNiger, LApiEtSonTuteurNom) {
    for (const bool niamey : {true, false}) {
        SCOPED_TRACE(nom_de(niamey));
        Poste p([niamey](const soutien::InstanceDemo& i) { return du_sahel(i, niamey); });
        par_l_api(p, p.du_pays(PRENOM_D_ABORD), 3);
    }
}

TEST(TuteursDuNiger, LImportDesParentsSousLesDeuxOrdres) {
    for (const bool niamey : {true, false})
        for (const bool prenom_d_abord : {true, false}) {
            const char* entete = prenom_d_abord ? "Prénom et nom du parent" : "Nom et prénom du parent";
            SCOPED_TRACE(nom_de(niamey));
            SCOPED_TRACE(entete);
            Poste p([niamey](const soutien::InstanceDemo& i) { return du_sahel(i, niamey); });
            par_l_import_des_parents(p, u(entete), prenom_d_abord ? p.du_pays(PRENOM_D_ABORD) : p.du_pays(NOM_D_ABORD),
                                     prenom_d_abord ? 4 : 5);
        }
}
