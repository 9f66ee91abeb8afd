// CTest label: import_personnel
// The registry of kinds and the offer of a screen: the order of the kinds, the rights, the
// availability, the revision the past years need, and the screens whose catalogue entry imports.
#include "noyau/importation/ecole_personnel.h"

#include "catalogue/ressources.h"
#include "regles/importation/importation_offre.h"
#include "regles/tableur/tableur_vocabulaire.h"

#include <gtest/gtest.h>

using namespace personnel_essai;
using importation::Descripteur;

namespace {

// The past-years and parents' kinds as the registry declares them, for a branch where their
// engines are not built yet: only their class-level values take part in the offer.
const Descripteur& HISTORIQUE() {
    static const Descripteur D = [] {
        Descripteur d;
        d.type_import = &tableur::HISTORIQUE();
        d.ressource = u("eleves");
        d.droits = {u("scolarite")};
        return d;
    }();
    return D;
}

const Descripteur& PARENTS() {
    static const Descripteur D = [] {
        Descripteur d;
        d.type_import = &tableur::PARENTS();
        d.ressource = u("parents");
        d.droits = {u("familles"), u("scolarite")};
        return d;
    }();
    return D;
}

// The six kinds in the registry's order.
importation::Registre six() {
    importation::Registre r;
    for (const Descripteur* d : importation::MOTEURS()) {
        if (d->type_import->code == u("enseignants")) {
            if (!importation::moteur_du_type(u("historique"))) r << &HISTORIQUE();
            if (!importation::moteur_du_type(u("parents"))) r << &PARENTS();
        }
        r << d;
    }
    return r;
}

QStringList codes(const QList<const Descripteur*>& liste) {
    QStringList sortie;
    for (const Descripteur* d : liste) sortie << d->type_import->code;
    return sortie;
}

}  // namespace

TEST(ImportsOfferts, LeRegistreSuitLOrdreDesTypesEtChaqueTypeFabriqueSonMoteur) {
    const importation::Registre registre = six();
    QStringList attendus;
    for (const tableur::TypeImport* t : tableur::TYPES()) attendus << t->code;
    EXPECT_EQ(codes(registre), attendus);
    essai::Ecole ecole;
    for (const Descripteur* d : importation::MOTEURS()) {
        SCOPED_TRACE(d->type_import->code.toStdString());
        const std::unique_ptr<importation::Moteur> m = d->fabriquer(ecole.connu);
        ASSERT_TRUE(m);
        EXPECT_EQ(&m->type_import(), d->type_import);
    }
    EXPECT_EQ(importation::moteur_du_type(u("enseignants"))->colonnes_restreintes.value(u("affectations")),
              QStringList{u("scolarite")});
    // The screens whose catalogue entry imports are exactly those that offer kinds.
    QStringList importent;
    for (const ressources::Ressource& r : ressources::CATALOGUE()) {
        if (r.import_csv) importent << r.nom;
    }
    importent.sort();
    EXPECT_EQ(importent, importation::TYPES_PAR_RESSOURCE().keys());
}

TEST(ImportsOfferts, SelonLEcranLesDroitsEtLaRevision) {
    essai::Ecole ecole;
    ecole_de_base(ecole);  // no programme: the university kind is not available
    const importation::Registre registre = six();
    const importation::Droits aucun_dit = std::nullopt;
    const auto droits = [](std::initializer_list<const char*> liste) {
        QSet<QString> s;
        for (const char* d : liste) s.insert(u(d));
        return importation::Droits(s);
    };
    struct Cas {
        const char* ecran;
        importation::Droits droits;
        int revision;
        QStringList attendus;
    };
    const Cas cas[] = {
        {"classes", aucun_dit, 48, {}},
        {"classes", droits({"scolarite", "direction"}), 0, {}},
        {"eleves", aucun_dit, 48, {u("eleves"), u("historique")}},
        {"eleves", aucun_dit, 47, {u("eleves")}},
        {"eleves", aucun_dit, 0, {u("eleves"), u("historique")}},
        {"parents", droits({"familles"}), 0, {u("parents")}},
        {"eleves", droits({"familles"}), 0, {}},
        {"enseignants", droits({"compta_resultats"}), 0, {u("enseignants")}},
        {"personnel", droits({"compta_resultats"}), 0, {}},
        {"personnel", droits({"direction"}), 0, {u("personnel")}},
        {"eleves", droits({}), 0, {}},
        {"parents", droits({}), 0, {}},
        {"enseignants", droits({}), 0, {}},
        {"personnel", droits({}), 0, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.ecran) + " " + std::to_string(c.revision) +
                     (c.droits ? " " + QStringList(c.droits->values()).join(u(",")).toStdString() : " (non dits)"));
        EXPECT_EQ(codes(importation::moteurs_offerts(u(c.ecran), ecole.connu, c.droits, c.revision, registre)),
                  c.attendus);
    }
    // The university kind, once the school has programmes and only licence classes.
    ecole.lignes[u("lmd-parcours")] = {j(R"({"id": "p", "code": "LIC-INFO", "nom": "Licence Informatique"})")};
    ecole.lignes[u("classes")] = {
        j(R"({"id": "l1", "nom": "L1 Info", "annee_scolaire": "a1", "niveau_nom": "Licence 1"})")};
    essai::Ecole universite;  // a fresh mirror: `connu` keeps the lists it read
    universite.lignes = ecole.lignes;
    EXPECT_EQ(codes(importation::moteurs_offerts(u("eleves"), universite.connu, aucun_dit, 48, registre)),
              (QStringList{u("etudiants"), u("historique")}));
}
