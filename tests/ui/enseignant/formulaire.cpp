// CTest label: creneaux
// The weekly-slot form over a mirror fixture: the card under the fields, the live overlap check
// (class, teacher, room, validity, the slot being edited, end before start), the refusal to send
// while something overlaps, the refresh on the fields that matter only, and the shared lesson of
// an edited slot that may keep its room.
#include "ui/enseignant/creneau.h"

#include "catalogue/ressources.h"
#include "soutien/acces/pages.h"
#include "soutien/clavier_souris.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <optional>

namespace {

using emploi_souple::FormulaireCreneau;

Json creneau(const char* id, const char* classe, const char* jour, const char* debut, const char* fin) {
    return Json{{"id", id},
                {"classe", classe},
                {"classe_nom", std::string(classe) == "c1" ? "6e A" : "5e B"},
                {"jour", jour},
                {"heure_debut", debut},
                {"heure_fin", fin},
                {"matiere", "m1"},
                {"matiere_nom", "Français"},
                {"enseignant", "e9"},
                {"enseignant_nom", "Autre Professeur"},
                {"salle", "A1"},
                {"nature", "cours"},
                {"valable_du", nullptr},
                {"valable_au", nullptr},
                {"annee_scolaire", "an1"},
                {"ecole", "E1"}};
}

struct Formulaire : ::testing::Test {
    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir{dossier.chemin(), QStringLiteral("ecole|direction")};
    const ressources::Ressource& r = *ressources::trouver(QStringLiteral("creneaux"));

    Formulaire() {
        miroir.poser(
            QStringLiteral("classes"),
            std::vector<Json>{Json{{"id", "c1"}, {"nom", "6e A"}, {"ecole", "E1"}, {"annee_scolaire", "an1"}},
                              Json{{"id", "c2"}, {"nom", "5e B"}, {"ecole", "E1"}, {"annee_scolaire", "an1"}}});
        miroir.poser(QStringLiteral("enseignants"),
                     std::vector<Json>{Json{{"id", "e1"}, {"nom_complet", "Awa Ndiaye"}, {"ecole", "E1"}},
                                       Json{{"id", "e9"}, {"nom_complet", "Autre Professeur"}, {"ecole", "E1"}}});
        miroir.poser(QStringLiteral("matieres"), std::vector<Json>{Json{{"id", "m1"}, {"nom", "Français"}}});
    }

    void poser(FormulaireCreneau& f, const char* cle, const Json& valeur) {
        for (const ressources::Champ& c : r.champs)
            if (c.cle == QString::fromLatin1(cle)) f.poser_valeur(c, valeur);
    }
    // A creation of 6e A on the day and hours given.
    std::unique_ptr<FormulaireCreneau> nouveau(const char* jour, const char* debut, const char* fin,
                                               const Json& autres = Json::object()) {
        Json defauts{{"classe", "c1"}, {"jour", jour}, {"heure_debut", debut}, {"heure_fin", fin}};
        for (const auto& [k, v] : autres.items()) defauts[k] = v;
        return std::make_unique<FormulaireCreneau>(r, &miroir, QStringLiteral("E1"), Json(), nullptr, defauts);
    }
    // « Enregistrer » clicked on the form shown.
    static void enregistrer(FormulaireCreneau& f) {
        if (!f.isVisible()) {
            f.resize(1100, 760);
            soutien::montrer(f);
        }
        soutien::cliquer(f.bouton_enregistrer);
    }
    static QStringList messages(const FormulaireCreneau& f) {
        QStringList m;
        for (const auto& [k, v] : f.conflits) m << k + QStringLiteral(": ") + v;
        return m;
    }
};

TEST_F(Formulaire, la_carte_suit_les_champs_et_nomme_ce_qui_chevauche) {
    miroir.poser(QStringLiteral("creneaux"), std::vector<Json>{creneau("x", "c1", "lundi", "08:00", "10:00")});
    auto f = nouveau("lundi", "09:00", "11:00");
    EXPECT_GE(f->largeur, 760);
    ASSERT_NE(f->apercu, nullptr);
    EXPECT_EQ(f->corps->indexOf(f->apercu->parentWidget()), 1);
    EXPECT_EQ(messages(*f), QStringList{"heure_debut: Chevauche le cours de 08:00 à 10:00."});
    EXPECT_EQ(f->conflits_texte->text(), QStringLiteral("Chevauche le cours de 08:00 à 10:00."));
    EXPECT_FALSE(f->conflits_texte->isHidden());
    EXPECT_TRUE(f->apercu->conflit);
    ASSERT_EQ(f->apercu->pistes.size(), 1u);  // the class only: no teacher, no room chosen
    EXPECT_EQ(f->apercu->pistes[0].first, QStringLiteral("6e A"));
    EXPECT_EQ(f->apercu->propose["jour"], "lundi");
    EXPECT_EQ(f->apercu->jours.size(), 6);

    std::optional<Json> envoye;
    QObject::connect(f.get(), &formulaire::FormulaireRessource::enregistre, [&](const Json& c) { envoye = c; });
    enregistrer(*f);
    EXPECT_FALSE(envoye.has_value());
    EXPECT_EQ(f->bandeau->texte(),
              QStringLiteral("Ce créneau chevauche ce qui est déjà pris : Chevauche le cours de 08:00 à 10:00."));

    // Edge against edge: nothing; the message goes, the slot is sent with the generic body.
    poser(*f, "heure_debut", "10:00");
    poser(*f, "heure_fin", "12:00");
    EXPECT_TRUE(f->conflits.empty());
    EXPECT_TRUE(f->conflits_texte->isHidden());
    EXPECT_FALSE(f->apercu->conflit);
    enregistrer(*f);
    ASSERT_TRUE(envoye.has_value());
    EXPECT_EQ(*envoye, f->corps_du_formulaire());
    EXPECT_EQ((*envoye)["heure_debut"], "10:00");
    EXPECT_FALSE(envoye->contains("cours_commun"));

    // The teacher elsewhere at that time, by his name in the mirror; the room likewise.
    miroir.poser(QStringLiteral("creneaux"), std::vector<Json>{creneau("y", "c2", "lundi", "11:00", "13:00")});
    poser(*f, "enseignant", "e9");
    EXPECT_EQ(messages(*f), QStringList{"enseignant: Autre Professeur a déjà cours en 5e B de 11:00 à 13:00."});
    poser(*f, "salle", " a1 ");
    EXPECT_EQ(messages(*f), (QStringList{"enseignant: Autre Professeur a déjà cours en 5e B de 11:00 à 13:00.",
                                         "salle: La salle A1 est prise par 5e B de 11:00 à 13:00."}));
    EXPECT_EQ(f->apercu->pistes.size(), 3u);
    EXPECT_EQ(f->apercu->pistes[2].first, QStringLiteral("Salle a1"));

    // Only the nature changed: no refresh.
    const int avant = f->actualisations;
    poser(*f, "nature", "td");
    EXPECT_EQ(f->actualisations, avant);
    poser(*f, "jour", "mardi");
    EXPECT_GT(f->actualisations, avant);
    EXPECT_TRUE(f->conflits.empty());
}

TEST_F(Formulaire, validite_creneau_modifie_et_fin_avant_debut) {
    Json ancien = creneau("x", "c1", "lundi", "08:00", "10:00");
    ancien["valable_au"] = "2026-01-11";
    miroir.poser(QStringLiteral("creneaux"), std::vector<Json>{ancien});
    // A validity that starts the day after the other ends: no clash, the old slot not drawn.
    auto apres = nouveau("lundi", "09:00", "11:00", Json{{"valable_du", "2026-01-12"}});
    EXPECT_TRUE(apres->conflits.empty());
    EXPECT_TRUE(apres->apercu->pistes[0].second.empty());
    // One day in common: compared.
    auto commun = nouveau("lundi", "09:00", "11:00", Json{{"valable_du", "2026-01-11"}});
    EXPECT_EQ(messages(*commun), QStringList{"heure_debut: Chevauche le cours de 08:00 à 10:00."});

    // The slot being edited never clashes with itself, and keeps its class.
    auto modifie = std::make_unique<FormulaireCreneau>(r, &miroir, QStringLiteral("E1"), ancien);
    EXPECT_EQ(modifie->courant, QStringLiteral("x"));
    EXPECT_TRUE(modifie->conflits.empty());
    EXPECT_EQ(modifie->propose()["classe"], "c1");
    // Its own old hours are not drawn either: its class, teacher and room tracks are empty.
    ASSERT_EQ(modifie->apercu->pistes.size(), 3u);
    for (const auto& [libelle, lecons] : modifie->apercu->pistes) EXPECT_TRUE(lecons.empty()) << libelle.toStdString();

    // Start and end at 10:00, without a day: the end must follow the start, and nothing is sent.
    // The form opened with no day to propose: its list of days is left without a choice.
    auto sans_jour = nouveau("lundi", "10:00", "10:00", Json{{"jour", nullptr}});
    ASSERT_TRUE(sans_jour->propose()["jour"].is_null());
    EXPECT_EQ(messages(*sans_jour), QStringList{"heure_fin: La fin du cours doit suivre son début."});
    EXPECT_TRUE(sans_jour->apercu->propose.is_null());
    std::optional<Json> envoye;
    QObject::connect(sans_jour.get(), &formulaire::FormulaireRessource::enregistre, [&](const Json& c) { envoye = c; });
    enregistrer(*sans_jour);
    EXPECT_FALSE(envoye.has_value());
    EXPECT_EQ(sans_jour->bandeau->texte(),
              QStringLiteral("Ce créneau chevauche ce qui est déjà pris : La fin du cours doit suivre son début."));
    // With a day and an end before the start: that message too, after any other.
    poser(*sans_jour, "jour", "lundi");
    poser(*sans_jour, "heure_debut", "09:30");
    poser(*sans_jour, "heure_fin", "09:00");
    EXPECT_EQ(messages(*sans_jour), (QStringList{"heure_debut: Chevauche le cours de 08:00 à 10:00.",
                                                 "heure_fin: La fin du cours doit suivre son début."}));
}

TEST_F(Formulaire, les_deux_creneaux_d_un_cours_commun_partagent_leur_salle) {
    Json a = creneau("a", "c1", "lundi", "08:00", "10:00");
    Json b = creneau("b", "c2", "lundi", "08:00", "10:00");
    a["salle"] = b["salle"] = "Amphi";
    a["enseignant"] = "e1";
    b["enseignant"] = "e9";
    a["cours_commun"] = b["cours_commun"] = "cc-1";
    miroir.poser(QStringLiteral("creneaux"), std::vector<Json>{a, b});

    // Editing either slot of the shared lesson: its twin keeps the room without clash.
    for (const Json& edite : {a, b}) {
        SCOPED_TRACE(edite["id"].get<std::string>());
        FormulaireCreneau f(r, &miroir, QStringLiteral("E1"), edite);
        EXPECT_TRUE(f.conflits.empty()) << messages(f).join(QLatin1Char('|')).toStdString();
        std::optional<Json> envoye;
        QObject::connect(&f, &formulaire::FormulaireRessource::enregistre, [&](const Json& c) { envoye = c; });
        enregistrer(f);
        ASSERT_TRUE(envoye.has_value());
        // The check borrowed the shared lesson; the body does not carry it.
        EXPECT_FALSE(envoye->contains("cours_commun"));
        EXPECT_FALSE(envoye->contains("classe"));
    }
    // A new slot in that room at that time shares no lesson: the room is taken.
    auto f = nouveau("lundi", "09:00", "10:00", Json{{"salle", "amphi"}});
    ASSERT_EQ(f->conflits.size(), 2u);
    EXPECT_EQ(f->conflits[1], std::make_pair(QStringLiteral("salle"),
                                             QStringLiteral("La salle Amphi est prise par 5e B de 08:00 à 10:00.")));
}

TEST_F(Formulaire, sans_miroir_seule_la_fin_avant_le_debut_compte) {
    FormulaireCreneau f(r, nullptr, QString(), Json(), nullptr,
                        Json{{"jour", "lundi"}, {"heure_debut", "10:00"}, {"heure_fin", "09:00"}});
    EXPECT_EQ(messages(f), QStringList{"heure_fin: La fin du cours doit suivre son début."});
    // What the form compares and the names it reads, through the accessor (reads).
    EXPECT_TRUE(essai::acces(f)._creneaux_de_l_ecole(QStringLiteral("c1")).empty());
    EXPECT_EQ(essai::acces(f)._nom(QStringLiteral("classes"), QStringLiteral("c1"), QStringLiteral("nom")), QString());
}

}  // namespace
