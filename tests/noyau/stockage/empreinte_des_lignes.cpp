// CTest label: grande_ecole_vues
// The mark of a resource's stored rows: the same rows give the same mark, whatever order they
// were written in and however often; any write that changes what a reader of the rows gets (a
// text, a row added or removed, a local change) gives another; the rows of another account or of
// another resource leave it as it is.
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using soutien::DossierTemporaire;

namespace {

const QString COMPTE = QStringLiteral("https://ecole.test|amina");
const QString AUTRE_COMPTE = QStringLiteral("https://ecole.test|moussa");

// The rows as a reader gets them, whatever order they are stored in.
std::vector<Json> par_identifiant(std::vector<Json> lignes) {
    std::sort(lignes.begin(), lignes.end(), [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
    return lignes;
}

std::vector<Json> creneaux() {
    return {Json{{"id", "c1"}, {"classe", "6A"}, {"jour", "lundi"}, {"heure_debut", "08:00"}, {"salle", "B2"}},
            Json{{"id", "c2"}, {"classe", "6A"}, {"jour", "mardi"}, {"heure_debut", "09:00"}, {"salle", "B3"}},
            Json{{"id", "c3"}, {"classe", "5B"}, {"jour", "mardi"}, {"heure_debut", "10:00"}, {"salle", "A1"}}};
}

struct Cas {
    const char* nom;
    bool change;  // whether the mark must move
    std::function<void(miroir::Miroir& m, miroir::Miroir& autre)> ecrire;
};

}  // namespace

TEST(EmpreinteDesLignes, SuitCeQuUnLecteurLiraitEtRienDAutre) {
    const std::vector<Cas> cas = {
        {"les mêmes lignes écrites encore", false,
         [](miroir::Miroir& m, miroir::Miroir&) { m.poser(QStringLiteral("creneaux"), creneaux()); }},
        {"les mêmes lignes dans un autre ordre", false,
         [](miroir::Miroir& m, miroir::Miroir&) {
             std::vector<Json> l = creneaux();
             std::reverse(l.begin(), l.end());
             m.poser(QStringLiteral("creneaux"), l);
         }},
        {"une salle changée", true,
         [](miroir::Miroir& m, miroir::Miroir&) {
             Json c = creneaux()[1];
             c["salle"] = "B4";
             m.poser(QStringLiteral("creneaux"), std::vector<Json>{c});
         }},
        {"une ligne ajoutée", true,
         [](miroir::Miroir& m, miroir::Miroir&) {
             m.poser(QStringLiteral("creneaux"), std::vector<Json>{Json{{"id", "c4"}, {"classe", "4C"}}});
         }},
        {"une ligne retirée", true,
         [](miroir::Miroir& m, miroir::Miroir&) { m.retirer(QStringLiteral("creneaux"), {QStringLiteral("c3")}); }},
        {"une ligne changée sur ce poste", true,
         [](miroir::Miroir& m, miroir::Miroir&) {
             m.modifier_localement(QStringLiteral("creneaux"), QStringLiteral("c1"), Json{{"salle", "B9"}});
         }},
        {"la même ligne reçue, mais écrite sur ce poste", true,
         [](miroir::Miroir& m, miroir::Miroir&) {
             m.poser(QStringLiteral("creneaux"), std::vector<Json>{creneaux()[0]}, true);
         }},
        {"les lignes d'un autre compte", false,
         [](miroir::Miroir&, miroir::Miroir& autre) {
             Json c = creneaux()[1];
             c["salle"] = "Z9";
             autre.poser(QStringLiteral("creneaux"), std::vector<Json>{c, Json{{"id", "c8"}}});
         }},
        {"les lignes d'une autre ressource", false,
         [](miroir::Miroir& m, miroir::Miroir&) {
             m.poser(QStringLiteral("classes"), std::vector<Json>{Json{{"id", "6A"}, {"nom", "6e A"}}});
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);
        miroir::Miroir autre(dossier.chemin(), AUTRE_COMPTE);
        m.poser(QStringLiteral("creneaux"), creneaux());
        const std::vector<Json> avant = par_identifiant(m.lister(QStringLiteral("creneaux")));
        const QByteArray marque = m.empreinte(QStringLiteral("creneaux"));
        EXPECT_FALSE(marque.isEmpty());
        EXPECT_EQ(m.empreinte(QStringLiteral("creneaux")), marque) << "read twice, the same mark";
        c.ecrire(m, autre);
        const std::vector<Json> apres = par_identifiant(m.lister(QStringLiteral("creneaux")));
        EXPECT_EQ(m.empreinte(QStringLiteral("creneaux")) != marque, c.change);
        // The mark moves with what a reader gets: the rows listed, and their local state.
        if (!c.change) {
            EXPECT_EQ(apres, avant);
        }
        // Another connection of the same account reads the same mark.
        miroir::Miroir lecteur(dossier.chemin(), COMPTE);
        EXPECT_EQ(lecteur.empreinte(QStringLiteral("creneaux")), m.empreinte(QStringLiteral("creneaux")));
    }
}

TEST(EmpreinteDesLignes, DeuxRessourcesVidesEtUneRessourceJamaisEcrite) {
    DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    const QByteArray vide = m.empreinte(QStringLiteral("conges"));
    EXPECT_EQ(m.empreinte(QStringLiteral("niveaux")), vide);
    m.poser(QStringLiteral("conges"), std::vector<Json>{Json{{"id", "1"}, {"nom", "Tabaski"}}});
    EXPECT_NE(m.empreinte(QStringLiteral("conges")), vide);
    m.retirer(QStringLiteral("conges"), {QStringLiteral("1")});
    EXPECT_EQ(m.empreinte(QStringLiteral("conges")), vide);
}
