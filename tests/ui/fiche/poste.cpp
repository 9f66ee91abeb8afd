// CTest label: enregistrement
// Saving and deleting from a resource screen over a client whose answers the test writes: the
// request built (method, path, body, queue identifier), the mirror row written at once, the
// sentences of the form and of the banner, the refusal reason, the path segment, the receipt
// numbering from a stored book, the defaults of a creation and the reload a synchronisation
// asks for during a write.
#include "soutien/poste_d_ecriture.h"

#include "api/recus.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/acces/ressource.h"
#include "soutien/gestes_cadre.h"
#include "soutien/jour_des_essais.h"
#include "synchro/synchro.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/fiche_decrite.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/modale.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <iostream>

using essai_enregistrement::cliquer_la_ligne;
using essai_enregistrement::enregistrer;
using essai_enregistrement::message_du_formulaire;
using essai_enregistrement::modifier;
using essai_enregistrement::nouveau;
using Poste = essai_enregistrement::PosteOuvert;
using essai_enregistrement::repondre;
using essai_enregistrement::Requete;

namespace {

const QString SANS_RESEAU = QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion.");

// The `reseau` signals a screen emitted.
struct Reseau {
    std::vector<std::pair<bool, QString>> recus;
    explicit Reseau(ecran::EcranMetier* e) {
        QObject::connect(e, &ecran::EcranMetier::reseau, e,
                         [this](bool en_ligne, const QString& detail) { recus.emplace_back(en_ligne, detail); });
    }
    size_t size() const { return recus.size(); }
    void clear() { recus.clear(); }
};

// Answers every confirmation from the keyboard (Tab to its « Supprimer », then Return; or Escape);
// the window under it gets the keyboard back, as the window manager gives it.
modale::Guichet au_clavier(bool confirmer) {
    modale::Guichet g;
    g.executer = [confirmer](QDialog& d) {
        QWidget* dessous = d.parentWidget() ? d.parentWidget()->window() : nullptr;
        const int r = confirmer ? soutien::repondre_au_clavier(d, {Qt::Key_Tab, Qt::Key_Return})
                                : soutien::repondre_au_clavier(d, {Qt::Key_Escape});
        if (dessous) QApplication::setActiveWindow(dessous);
        return r;
    };
    return g;
}
modale::Guichet oui() { return au_clavier(true); }
modale::Guichet non() { return au_clavier(false); }

// A class as the form needs it to save: its level and its average's formula given.
Json classe(const char* id, const char* nom, const char* modifiee = nullptr) {
    Json c{{"id", id}, {"nom", nom}, {"ecole", "E1"}, {"niveau", "n6"}, {"formule_moyenne", "f1"}};
    if (modifiee) c["updated_at"] = modifiee;
    return c;
}

void deux_classes(Poste& p) {
    p.banc.poser(QStringLiteral("classes"),
                 {classe("c1", "6e A", "2026-01-02T03:04:05.123456Z"), classe("c2", "5e B", "")});
}

// What the form of a new class is given.
Json nouvelle_classe(const char* nom) { return Json{{"nom", nom}, {"niveau", "n6"}, {"formule_moyenne", "f1"}}; }

}  // namespace

TEST(Poste, raison_d_un_refus_et_segment_de_chemin) {
    struct Cas {
        Json corps;
        QString attendu;
    };
    const ErreurApi sans_corps(400, QStringLiteral("Requête invalide."));
    const QString propre = sans_corps.message();
    const std::vector<Cas> cas = {
        {Json{{"message", "Montant refusé."},
              {"champs", {{"montant", {"Trop grand.", "Entier attendu."}}, {"mois", "De 1 à 12."}}}},
         QStringLiteral("Montant refusé. — montant : Trop grand. Entier attendu.; mois : De 1 à 12.")},
        {Json{{"champs", {{"nom", {"Ce champ est obligatoire."}}}}},
         propre + QStringLiteral(" — nom : Ce champ est obligatoire.")},
        {Json{{"message", "Refusé."}, {"champs", Json::object()}}, QStringLiteral("Refusé.")},
        {Json{{"message", ""}, {"champs", "pas un objet"}}, propre},
        {Json::array({"pas", "un", "objet"}), propre},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ressource::_raison(ErreurApi(400, QStringLiteral("Requête invalide."), c.corps)), c.attendu)
            << json::compact(c.corps);

    const std::vector<std::pair<Json, QString>> segments = {
        {Json(), QString()},
        {Json(""), QString()},
        {Json(0), QString()},
        {Json(false), QString()},
        {Json(42), QStringLiteral("42")},
        {Json("a/b?c#d"), QStringLiteral("a%2Fb%3Fc%23d")},
        {Json("50% é"), QStringLiteral("50%25%20%C3%A9")},
        {Json("x-y.z_~9"), QStringLiteral("x-y.z_~9")},
    };
    for (const auto& [valeur, attendu] : segments)
        EXPECT_EQ(ressource::_segment(valeur), attendu) << json::compact(valeur);
}

TEST(Poste, creation_et_modifications_hors_ligne) {
    Poste p;
    deux_classes(p);
    auto* e = p.ecran(QStringLiteral("classes"));
    ASSERT_NE(e, nullptr);
    Reseau reseau(e);

    // A creation: one try, then queued under the new identifier, the row kept locally.
    ASSERT_TRUE(nouveau(*e));
    ASSERT_TRUE(enregistrer(*e, nouvelle_classe("4e C")));
    ASSERT_EQ(p.requetes.size(), 1u) << message_du_formulaire(*e).toStdString();
    EXPECT_EQ(p.requetes[0].methode, QStringLiteral("POST"));
    EXPECT_TRUE(p.requetes[0].url.endsWith(QStringLiteral("/api/v1/ressources/classes/")));
    const Json envoye = Poste::corps_de(p.requetes[0]);
    const QString id = valeurs::texte_de(envoye, "id");
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
            .match(id)
            .hasMatch())
        << id.toStdString();
    EXPECT_EQ(valeurs::texte_de(envoye, "reference_client"), id);
    EXPECT_EQ(envoye["nom"], "4e C");
    const auto creation = p.file.operation(id);
    ASSERT_TRUE(creation);
    EXPECT_TRUE(creation->creation);
    EXPECT_EQ(creation->libelle, QStringLiteral("Classes : 4e C"));
    EXPECT_EQ(creation->objet, id);
    const auto locale = p.banc.miroir->lire(QStringLiteral("classes"), id);
    ASSERT_TRUE(locale);
    EXPECT_EQ(valeurs::champ(*locale, "_local"), true);
    EXPECT_FALSE(e->formulaire_ouvert());
    EXPECT_EQ(e->courant, id);
    EXPECT_EQ(e->bandeau->texte(), SANS_RESEAU);
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_TRUE(essai_ressource::sous_titre(*e).endsWith(QStringLiteral(" · 1 à envoyer")));
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_EQ(reseau.recus[0].first, false);
    EXPECT_EQ(reseau.recus[0].second, QStringLiteral("gardé sur ce poste"));

    // Two changes of one server row: one operation "modif:", its stamp as stored.
    for (const char* nom : {"6e A bis", "6e A ter"}) {
        ASSERT_TRUE(modifier(*e, QStringLiteral("c1")));
        EXPECT_EQ(e->formulaire_ouvert()->courant, QStringLiteral("c1"));
        ASSERT_TRUE(enregistrer(*e, Json{{"nom", nom}}));
    }
    ASSERT_EQ(p.requetes.size(), 3u);
    EXPECT_EQ(p.requetes[1].methode, QStringLiteral("PATCH"));
    EXPECT_TRUE(p.requetes[1].url.endsWith(QStringLiteral("/ressources/classes/c1/")));
    EXPECT_EQ(Poste::corps_de(p.requetes[1])["si_inchange_depuis"], "2026-01-02T03:04:05.123456Z");
    EXPECT_EQ(p.file.nombre(), 2);
    const auto modif = p.file.operation(QStringLiteral("modif:c1"));
    ASSERT_TRUE(modif);
    EXPECT_EQ(modif->corps["nom"], "6e A ter");
    EXPECT_EQ(modif->libelle, QStringLiteral("Classes : 6e A ter"));
    const Json c1 = p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c1")).value_or(Json());
    EXPECT_EQ(c1["nom"], "6e A ter");
    EXPECT_EQ(c1["ecole"], "E1");  // the stored row under the body, which does not name the school
    EXPECT_EQ(c1["_local"], true);

    // An empty stamp sends null; a row gone from the mirror saves as a creation.
    ASSERT_TRUE(modifier(*e, QStringLiteral("c2")));
    ASSERT_TRUE(enregistrer(*e, Json{{"nom", "5e B bis"}}));
    EXPECT_TRUE(Poste::corps_de(p.requetes.back())["si_inchange_depuis"].is_null());
    ASSERT_TRUE(modifier(*e, QStringLiteral("c2")));
    // Gone meanwhile, as a synchronisation takes a row away while its form is open.
    p.banc.miroir->retirer(QStringLiteral("classes"), {QStringLiteral("c2")});
    ASSERT_TRUE(enregistrer(*e, Json{{"nom", "5e B ter"}}));
    EXPECT_EQ(p.requetes.back().methode, QStringLiteral("POST"));
    EXPECT_NE(valeurs::texte_de(Poste::corps_de(p.requetes.back()), "id"), QStringLiteral("c2"));
}

TEST(Poste, libelles_des_references_de_la_ligne_gardee) {
    Poste p;
    deux_classes(p);
    p.banc.poser(QStringLiteral("eleves"), {Json{{"id", "e1"},
                                                 {"nom", "Diallo"},
                                                 {"prenom", "Awa"},
                                                 {"sexe", "F"},
                                                 {"date_naissance", "2013-04-01"},
                                                 {"classe", "c2"},
                                                 {"ecole", "E1"}}});
    auto* e = p.ecran(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    const Json libelles = e->libelles_des_references(Json{{"classe", "c1"}, {"sexe", "F"}});
    EXPECT_EQ(libelles["classe_nom"], "6e A");
    auto paiements = p.banc.ecran(QStringLiteral("encaissements"), &p.client);
    EXPECT_EQ(paiements->libelles_des_references(Json{{"type_paiement", "mensualite"}})["type_libelle"], "Mensualité");
    EXPECT_TRUE(paiements->libelles_des_references(Json{{"type_paiement", nullptr}, {"inscription", ""}}).empty());
    auto sans = p.banc.ecran(QStringLiteral("eleves"), &p.client, false);
    EXPECT_TRUE(sans->libelles_des_references(Json{{"classe", "c1"}}).empty());

    // The pupil changed offline shows its new class's name at once.
    ASSERT_TRUE(modifier(*e, QStringLiteral("e1")));
    ASSERT_TRUE(enregistrer(*e, Json{{"classe", "c1"}}));
    EXPECT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    EXPECT_EQ(p.banc.miroir->lire(QStringLiteral("eleves"), QStringLiteral("e1")).value_or(Json())["classe_nom"],
              "6e A");
}

TEST(Poste, refus_et_conflit_dans_le_formulaire_et_la_reponse_sans_ligne) {
    Poste p;
    deux_classes(p);
    auto* e = p.ecran(QStringLiteral("classes"));
    ASSERT_NE(e, nullptr);
    Reseau reseau(e);
    const Json avant = p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c1")).value_or(Json());
    struct Cas {
        int statut;
        Json corps;
        QString attendu;
    };
    const std::vector<Cas> refus = {
        {400,
         Json{{"detail", "Invalide."},
              {"message", "Invalide."},
              {"champs", {{"nom", {"Trop long."}}, {"niveau", {"Inconnu."}}}}},
         // The fields are named by the labels the form shows them under.
         QStringLiteral("L'établissement a répondu : Invalide. — Nom : Trop long.; Niveau : Inconnu.")},
        {403,
         Json{{"detail", "Vos droits ne vous permettent pas de modifier « Classes »."},
              {"message", "Vos droits ne vous permettent pas de modifier « Classes »."}},
         QStringLiteral("L'établissement a répondu : Vos droits ne vous permettent pas de modifier « Classes ».")},
        {409, Json{{"detail", "Année close."}, {"message", "Année close."}, {"serveur", {{"id", "c1"}}}},
         QStringLiteral("L'établissement a répondu : Année close.")},
    };
    // One form, saved again after each refusal, as a person tries again.
    ASSERT_TRUE(modifier(*e, QStringLiteral("c1")));
    for (const Cas& c : refus) {
        p.reponse = [&c](const Requete&) { return repondre(c.statut, c.corps); };
        const size_t envoyees = p.requetes.size();
        ASSERT_TRUE(enregistrer(*e, Json{{"nom", "Autre"}}));
        EXPECT_EQ(p.requetes.size(), envoyees + 1) << c.statut;
        ASSERT_TRUE(e->formulaire_ouvert()) << c.statut;
        EXPECT_EQ(message_du_formulaire(*e), c.attendu);
        // The button, greyed while the save ran, takes clicks again.
        EXPECT_TRUE(e->formulaire_ouvert()->bouton_enregistrer->isEnabled());
        EXPECT_EQ(p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c1")).value_or(Json()), avant);
        EXPECT_EQ(p.file.nombre(), 0);
    }

    // A conflict: the form closes, the server's row replaces the mirror's, said in the banner.
    const Json serveur = {
        {"id", "c1"}, {"nom", "6e A (ailleurs)"}, {"ecole", "E1"}, {"updated_at", "2026-02-01T00:00:00Z"}};
    p.reponse = [&serveur](const Requete&) {
        return repondre(
            409, Json{{"erreur", "conflit"}, {"detail", "Changé."}, {"message", "Changé."}, {"serveur", serveur}});
    };
    ASSERT_TRUE(enregistrer(*e, Json{{"nom", "Autre"}}));
    EXPECT_FALSE(e->formulaire_ouvert());
    EXPECT_EQ(p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c1")).value_or(Json()), serveur);
    EXPECT_EQ(e->bandeau->texte(), ressource::CONFLIT);
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(e->courant, QStringLiteral("c1"));
    EXPECT_EQ(p.file.nombre(), 0);

    // Accepted without a row in the answer: a server row, not one waiting for the network.
    p.reponse = [](const Requete&) { return repondre(204); };
    reseau.clear();
    ASSERT_TRUE(nouveau(*e));
    ASSERT_TRUE(enregistrer(*e, nouvelle_classe("3e D")));
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_TRUE(reseau.recus[0].first);
    EXPECT_EQ(reseau.recus[0].second, QString());
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Enregistré."));
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("info"));
    const auto ligne = p.banc.miroir->lire(QStringLiteral("classes"), e->courant);
    ASSERT_TRUE(ligne);
    EXPECT_EQ((*ligne)["nom"], "3e D");
    EXPECT_FALSE(ligne->contains("_local"));
    for (const Json& l : p.banc.miroir->locaux(QStringLiteral("classes")))
        EXPECT_NE(valeurs::texte_de(l, "id"), e->courant);
    EXPECT_FALSE(essai_ressource::sous_titre(*e).contains(QStringLiteral("à envoyer")));
    EXPECT_EQ(p.file.nombre(), 0);

    // No queue: nothing can be saved. (A workstation without its queue of writes, which no person
    // makes: the screen is left without it.)
    e->file = nullptr;
    const size_t envoyees = p.requetes.size();
    ASSERT_TRUE(nouveau(*e));
    ASSERT_TRUE(enregistrer(*e, nouvelle_classe("2e E")));
    EXPECT_EQ(message_du_formulaire(*e), ressource::NI_FILE_NI_MIROIR);
    EXPECT_EQ(p.requetes.size(), envoyees);
}

TEST(Poste, nouveau_part_du_filtre_parent_et_ouvrir_ouvre_la_ligne) {
    Poste p;
    deux_classes(p);
    p.banc.poser(QStringLiteral("affectations-enseignant"), {Json{{"id", "a1"},
                                                                  {"classe", "c1"},
                                                                  {"enseignant", "t1"},
                                                                  {"enseignant_nom", "Moussa Traoré"},
                                                                  {"matiere_nom", "Mathématiques"}}});
    p.banc.poser(QStringLiteral("enseignants"),
                 {Json{{"id", "t1"}, {"nom", "Traoré"}, {"prenom", "Moussa"}, {"ecole", "E1"}}});
    // Two pupils of the class: one the mirror holds, one it does not.
    p.banc.poser(QStringLiteral("eleves"), {Json{{"id", "e1"},
                                                 {"nom", "Diallo"},
                                                 {"prenom", "Awa"},
                                                 {"sexe", "F"},
                                                 {"date_naissance", "2013-04-01"},
                                                 {"classe", "c1"},
                                                 {"ecole", "E1"}}});
    p.banc.poser(QStringLiteral("inscriptions"),
                 {Json{{"id", "i1"}, {"classe", "c1"}, {"eleve", "e1"}, {"eleve_nom", "Awa Diallo"}},
                  Json{{"id", "i9"}, {"classe", "c1"}, {"eleve", "e9"}, {"eleve_nom", "Zan Absent"}}});
    espace::Espace& espace = p.poste();
    auto* classes = p.ecran(QStringLiteral("classes"));
    ASSERT_NE(classes, nullptr);

    // The record window of a class, opened by a double click on its row and built from the mirror.
    auto* fiche = qobject_cast<fiche_classe::FicheClasse*>(soutien::ouvrir_la_ligne(espace, *classes, "c1"));
    ASSERT_TRUE(fiche);
    EXPECT_EQ(classes->fiche.data(), fiche);
    EXPECT_EQ(fiche->type_fiche, QStringLiteral("classe"));
    EXPECT_EQ(fiche->identifiant, QStringLiteral("c1"));
    EXPECT_EQ(fiche->nom->text(), QStringLiteral("6e A"));
    EXPECT_GE(fiche->onglets->count(), 3);
    EXPECT_TRUE(fiche->bandeau->isHidden());

    // Its « Élèves de la classe »: the class's pupils, whose « Nouveau » starts from the class.
    QPushButton* ouvrir = nullptr;
    for (QPushButton* b : fiche->findChildren<QPushButton*>())
        if (b->isVisible() && b->menu())
            for (QAction* a : b->menu()->actions())
                if (a->text() == QStringLiteral("Élèves de la classe")) ouvrir = b;
    ASSERT_TRUE(ouvrir);
    ASSERT_TRUE(soutien::prendre_au_menu_du_bouton(ouvrir, QStringLiteral("Élèves de la classe")));
    ressource::PageDesEnfants* enfants = nullptr;
    soutien::attendre(
        [&] {
            enfants = espace.findChild<ressource::PageDesEnfants*>();
            return enfants && enfants->isVisible();
        },
        5000);
    ASSERT_TRUE(enfants);
    ressource::EcranRessource* eleves = enfants->ecran;
    EXPECT_EQ(eleves->filtre_parent, (Json{{"classe", "c1"}}));
    ASSERT_TRUE(nouveau(*eleves));
    EXPECT_EQ(eleves->formulaire_ouvert()->defauts, (Json{{"classe", "c1"}}));
    // Defaults asked over the parent's filter, as the workspace's routing of a record's request
    // asks them (no gesture of this fixture sends such a request to a filtered list): they win
    // over the filter, and the form already open is rejected first.
    QPointer<formulaire::FormulaireRessource> premier(eleves->formulaire_ouvert());
    eleves->nouveau(
        {{QStringLiteral("classe"), QStringLiteral("c2")}, {QStringLiteral("prenom"), QStringLiteral("Awa")}});
    EXPECT_TRUE(!premier || premier->est_finie());
    ASSERT_TRUE(eleves->formulaire_ouvert());
    EXPECT_NE(eleves->formulaire_ouvert(), premier.data());
    EXPECT_EQ(eleves->formulaire_ouvert()->defauts, (Json{{"classe", "c2"}, {"prenom", "Awa"}}));
    // Escape leaves the form, then the pupils' page, back to the record.
    soutien::presser(espace, Qt::Key_Escape);
    soutien::attendre([&] { return !eleves->formulaire_ouvert(); }, 5000);
    EXPECT_FALSE(eleves->formulaire_ouvert());
    soutien::presser(espace, Qt::Key_Escape);
    soutien::attendre([&] { return espace.ecran_courant() == fiche; }, 5000);
    ASSERT_EQ(espace.ecran_courant(), fiche);

    // Its « Modifier la classe » opens the list's form on the row, with no defaults.
    QPushButton* modifier_la_classe = nullptr;
    for (QPushButton* b : fiche->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("Modifier la classe")) modifier_la_classe = b;
    ASSERT_TRUE(modifier_la_classe);
    soutien::cliquer(modifier_la_classe);
    ASSERT_TRUE(classes->formulaire_ouvert());
    EXPECT_EQ(classes->formulaire_ouvert()->courant, QStringLiteral("c1"));
    EXPECT_TRUE(classes->formulaire_ouvert()->defauts.empty());
    soutien::presser(espace, Qt::Key_Escape);
    soutien::attendre([&] { return !classes->formulaire_ouvert(); }, 5000);
    ASSERT_FALSE(classes->formulaire_ouvert());
    soutien::attendre([&] { return espace.ecran_courant() == fiche; }, 5000);
    ASSERT_EQ(espace.ecran_courant(), fiche);

    // A linked record (the teacher of the team, double-clicked) keeps the first one under it; only
    // the held one clears the reference.
    QTableWidget* equipe = nullptr;
    for (int i = 0; i < fiche->onglets->count(); ++i)
        if (fiche->onglets->tabText(i).startsWith(QStringLiteral("Enseignants"))) {
            soutien::cliquer(fiche->onglets->tabBar(), fiche->onglets->tabBar()->tabRect(i).center());
            equipe = fiche->onglets->widget(i)->findChild<QTableWidget*>();
        }
    ASSERT_TRUE(equipe);
    ASSERT_EQ(equipe->rowCount(), 1);
    const QModelIndex rang = equipe->model()->index(0, 0);
    soutien::cliquer_la_cellule(equipe, rang);
    QTest::mouseDClick(equipe->viewport(), Qt::LeftButton, Qt::NoModifier, equipe->visualRect(rang).center());
    QApplication::processEvents();
    auto* liee = qobject_cast<fiche_decrite::FicheDecrite*>(classes->fiche.data());
    ASSERT_TRUE(liee && liee != static_cast<QWidget*>(fiche));
    EXPECT_FALSE(fiche->est_finie());
    EXPECT_EQ(liee->type_fiche, QStringLiteral("enseignant"));
    EXPECT_EQ(liee->identifiant, QStringLiteral("t1"));
    QPointer<fiche_classe::FicheClasse> premiere(fiche);
    // Escape closes the record in view, the held one, which clears the reference; the class's
    // stays open under it, shown again, and Escape closes it too.
    soutien::attendre([&] { return espace.ecran_courant() == liee; }, 5000);
    soutien::presser(espace, Qt::Key_Escape);
    soutien::attendre([&] { return classes->fiche.isNull(); }, 5000);
    EXPECT_EQ(classes->fiche.data(), nullptr);
    ASSERT_TRUE(premiere);
    EXPECT_FALSE(premiere->est_finie());
    EXPECT_EQ(espace.ecran_courant(), premiere.data());
    soutien::presser(espace, Qt::Key_Escape);
    soutien::attendre([&] { return !premiere || premiere->est_finie(); }, 5000);
    EXPECT_TRUE(!premiere || premiere->est_finie());
    EXPECT_EQ(classes->fiche.data(), nullptr);

    // A pupil's record opened from the class's, double-clicked in its pupils' tab: its
    // « Modifier » opens the pupils' list on his row; for a pupil the mirror lacks, an empty form.
    const auto onglet = [&fiche](const QString& debut) -> QTableWidget* {
        for (int i = 0; i < fiche->onglets->count(); ++i)
            if (fiche->onglets->tabText(i).startsWith(debut)) {
                soutien::cliquer(fiche->onglets->tabBar(), fiche->onglets->tabBar()->tabRect(i).center());
                return fiche->onglets->widget(i)->findChild<QTableWidget*>();
            }
        return nullptr;
    };
    const auto double_clic = [](QTableWidget* t, int r) {
        const QModelIndex index = t->model()->index(r, 1);
        soutien::cliquer_la_cellule(t, index);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(index).center());
        QApplication::processEvents();
    };
    ressource::EcranRessource* liste_eleves = nullptr;
    for (const auto& [rang, attendu] :
         std::vector<std::pair<int, QString>>{{0, QStringLiteral("e1")}, {1, QString()}}) {
        SCOPED_TRACE(rang);
        ASSERT_EQ(p.ecran(QStringLiteral("classes")), classes);
        fiche = qobject_cast<fiche_classe::FicheClasse*>(soutien::ouvrir_la_ligne(espace, *classes, "c1"));
        ASSERT_TRUE(fiche);
        QTableWidget* eleves_de_la_classe = onglet(QStringLiteral("Élèves"));
        ASSERT_TRUE(eleves_de_la_classe);
        ASSERT_EQ(eleves_de_la_classe->rowCount(), 2);
        double_clic(eleves_de_la_classe, rang);
        fiche::FicheEleve* de_l_eleve = nullptr;
        soutien::attendre(
            [&] {
                de_l_eleve = qobject_cast<fiche::FicheEleve*>(classes->fiche.data());
                return de_l_eleve && de_l_eleve->bouton_modifier->isVisible();
            },
            5000);
        ASSERT_TRUE(de_l_eleve);
        ASSERT_TRUE(de_l_eleve->bouton_modifier->isVisible());
        soutien::cliquer(de_l_eleve->bouton_modifier);
        soutien::attendre([&] { return espace.code_courant() == QStringLiteral("r:eleves"); }, 5000);
        liste_eleves = qobject_cast<ressource::EcranRessource*>(espace.ecran_de(QStringLiteral("r:eleves")));
        ASSERT_TRUE(liste_eleves);
        ASSERT_TRUE(liste_eleves->formulaire_ouvert());
        EXPECT_EQ(liste_eleves->formulaire_ouvert()->courant, attendu);
        // The form left by Escape.
        soutien::presser(espace, Qt::Key_Escape);
        soutien::attendre([&] { return !liste_eleves->formulaire_ouvert(); }, 5000);
        ASSERT_FALSE(liste_eleves->formulaire_ouvert());
    }
}

TEST(Poste, suppressions_hors_ligne_jamais_envoyee_et_segment) {
    modale::GuichetTemporaire g(oui());
    Poste p;
    p.banc.poser(QStringLiteral("classes"), {classe("a/b?c#d", "6e A"), classe("c2", "5e B"), classe("c3", "4e C")});
    auto* e = p.ecran(QStringLiteral("classes"));
    ASSERT_NE(e, nullptr);
    Reseau reseau(e);
    // Every row chosen: a click on one, then Ctrl+A.
    ASSERT_TRUE(cliquer_la_ligne(*e, QStringLiteral("c2")));
    QTest::keyClick(e->tableau, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(e->courants.size(), 3);
    soutien::cliquer(e->bouton_supprimer);
    // Only the first one tried the network; three operations, each under its own identifier.
    ASSERT_EQ(p.requetes.size(), 1u);
    EXPECT_EQ(p.requetes[0].methode, QStringLiteral("DELETE"));
    EXPECT_EQ(p.file.nombre(), 3);
    QStringList identifiants;
    for (const attente::Operation& o : p.file.file()) {
        identifiants << o.identifiant;
        EXPECT_EQ(o.libelle, QStringLiteral("Classes : suppression"));
        EXPECT_EQ(o.url,
                  QStringLiteral("/ressources/classes/") + ressource::_segment(json::utf8(o.objet)) + QLatin1Char('/'));
    }
    identifiants.sort();
    EXPECT_EQ(identifiants,
              (QStringList{QStringLiteral("suppr:a/b?c#d"), QStringLiteral("suppr:c2"), QStringLiteral("suppr:c3")}));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Sans réseau : 3 suppressions gardées sur ce poste."));
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_EQ(p.banc.miroir->compter(QStringLiteral("classes")), 0);
    EXPECT_TRUE(e->courants.isEmpty());
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_FALSE(reseau.recus[0].first);

    // Online now: the identifier stands percent-encoded in the path only. (The queue emptied and
    // the row back, as a replay and a synchronisation leave them.)
    p.file.vider();
    p.banc.poser(QStringLiteral("classes"), {classe("a/b?c#d", "6e A")});
    p.reponse = [](const Requete&) { return repondre(204); };
    soutien::actualiser(p.poste());
    ASSERT_TRUE(cliquer_la_ligne(*e, QStringLiteral("a/b?c#d")));
    const size_t avant_en_ligne = p.requetes.size();
    soutien::cliquer(e->bouton_supprimer);
    ASSERT_EQ(p.requetes.size(), avant_en_ligne + 1);
    EXPECT_EQ(p.requetes.back().methode, QStringLiteral("DELETE"));
    EXPECT_TRUE(p.requetes.back().url.endsWith(QStringLiteral("/ressources/classes/a%2Fb%3Fc%23d/")))
        << p.requetes.back().url.toStdString();
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("1 ligne supprimée."));

    // A row created offline and deleted: nothing goes, nothing waits.
    p.reponse = nullptr;
    ASSERT_TRUE(nouveau(*e));
    ASSERT_TRUE(enregistrer(*e, nouvelle_classe("2nde A")));
    const QString nee = e->courant;
    ASSERT_EQ(p.file.nombre(), 1);
    const size_t avant = p.requetes.size();
    reseau.clear();
    ASSERT_TRUE(cliquer_la_ligne(*e, nee));
    soutien::cliquer(e->bouton_supprimer);
    EXPECT_EQ(p.requetes.size(), avant);
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("1 ligne supprimée."));
    EXPECT_FALSE(p.banc.miroir->lire(QStringLiteral("classes"), nee));
    ASSERT_EQ(reseau.size(), 1u);
    EXPECT_TRUE(reseau.recus[0].first);

    // Cancelled by Escape: nothing.
    p.banc.poser(QStringLiteral("classes"), {classe("c4", "1re A")});
    soutien::actualiser(p.poste());
    ASSERT_TRUE(cliquer_la_ligne(*e, QStringLiteral("c4")));
    modale::GuichetTemporaire g2(non());
    soutien::cliquer(e->bouton_supprimer);
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_TRUE(p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c4")));
}

TEST(Poste, numeros_de_recu_d_un_carnet_garde_sur_le_poste) {
    // Two schools: the workspace views the whole scope, no school named by the client.
    Poste p(Json::array({Json{{"id", "E1"}, {"nom", "Lycée Senghor"}}, Json{{"id", "E2"}, {"nom", "Collège Ba"}}}));
    const QString dossier = p.banc.miroir->dossier();
    recus::enregistrer(recus::Carnet{QStringLiteral("k1"), QStringLiteral("03"), QStringLiteral("LSD"),
                                     QStringLiteral("E1"), QStringLiteral("Poste"), 4},
                       dossier);
    p.banc.poser(QStringLiteral("classes"), {Json{{"id", "c1"}, {"nom", "6e A"}, {"ecole_id", "E1"}}});
    p.banc.poser(QStringLiteral("inscriptions"), {Json{{"id", "i0"}, {"eleve_nom", "Sans école"}},
                                                  Json{{"id", "i1"}, {"ecole_id", "E1"}, {"eleve_nom", "Awa Diallo"}},
                                                  Json{{"id", "i2"}, {"classe", "c1"}, {"eleve_nom", "Ali Ba"}},
                                                  Json{{"id", "i3"}, {"ecole_id", "E2"}, {"eleve_nom", "Fanta Ba"}}});
    auto* e = p.ecran(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(p.client.ecole.isEmpty());
    const auto compteur = [&] { return recus::charger(dossier, QStringLiteral("E1"))->dernier; };
    struct Cas {
        Json corps;
        QString refus;  // empty: numbered
        QString numero;
    };
    const std::vector<Cas> cas = {
        // An enrolment that names no school, in a workspace that views none: the form, which asks
        // the school of an account that writes for several, says it is to be given.
        {Json{{"inscription", "i0"}, {"annee", 2025}}, QStringLiteral("À renseigner : École"), {}},
        // A year no number holds.
        {Json{{"inscription", "i1"}, {"annee", 99999999999LL}}, ressource::ANNEE_ILLISIBLE, {}},
        {Json{{"inscription", "i1"}, {"annee", 2025}}, {}, QStringLiteral("REC-LSD-2025-P03-00005")},
        {Json{{"inscription", "i2"}, {"annee", 2025}}, {}, QStringLiteral("REC-LSD-2025-P03-00006")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(json::compact(c.corps));
        const long long avant = compteur();
        ASSERT_TRUE(nouveau(*e));
        Json corps = c.corps;
        corps["type_paiement"] = "mensualite";
        corps["montant"] = 15000;
        corps["mode_paiement"] = "especes";
        ASSERT_TRUE(enregistrer(*e, corps));
        if (!c.refus.isEmpty()) {
            EXPECT_EQ(message_du_formulaire(*e), c.refus);
            EXPECT_EQ(compteur(), avant);
            // The form left by Escape.
            soutien::presser(p.poste(), Qt::Key_Escape);
            soutien::attendre([&] { return !e->formulaire_ouvert(); }, 5000);
            ASSERT_FALSE(e->formulaire_ouvert());
            continue;
        }
        EXPECT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
        EXPECT_EQ(compteur(), avant + 1);
        const auto operation = p.file.operation(e->courant);
        ASSERT_TRUE(operation);
        EXPECT_EQ(operation->corps["numero_recu"], c.numero.toStdString());
        EXPECT_TRUE(p.requetes.back().url.endsWith(QStringLiteral("/api/v1/encaissements/")));
        const Json ligne = p.banc.miroir->lire(QStringLiteral("encaissements"), e->courant).value_or(Json());
        EXPECT_EQ(ligne["type_libelle"], "Mensualité");
    }
    // Without `annee`, the year of today. The form asks for the year, so no person sends a payment
    // without one: the body is given to the save itself.
    ASSERT_TRUE(nouveau(*e));
    essai::acces(e)._enregistrer(Json{{"inscription", "i1"}});  // a body no form sends
    const auto sans_annee = p.file.operation(e->courant);
    ASSERT_TRUE(sans_annee);
    EXPECT_EQ(sans_annee->corps["numero_recu"],
              (QStringLiteral("REC-LSD-") + QString::number(soutien::aujourdhui_a_l_ecole().year()) +
               QStringLiteral("-P03-00007"))
                  .toStdString());
    // A viewed school without a book of its own, taken in the workspace's chooser: nothing is asked
    // of the server before the payment is on disk; it waits in the queue unnumbered (the school's
    // server numbers it when it takes it), nothing consumed of the other school's book.
    ASSERT_TRUE(p.poste().selecteur);
    ASSERT_TRUE(soutien::prendre_la_donnee(p.poste().selecteur, QStringLiteral("E2")));
    ASSERT_EQ(p.client.ecole, QStringLiteral("E2"));
    e = p.ecran(QStringLiteral("encaissements"));
    ASSERT_NE(e, nullptr);
    // Each request the payment's save makes, with the queue's count at that moment.
    std::vector<std::pair<QString, int>> demandes;
    p.reponse = [&](const Requete& r) -> essai_enregistrement::Reponse {
        demandes.emplace_back(r.url, p.file.nombre());
        throw HorsLigne(QStringLiteral("Pas de réseau."));
    };
    const int en_file = p.file.nombre();
    ASSERT_TRUE(nouveau(*e));
    ASSERT_TRUE(enregistrer(*e, Json{{"inscription", "i3"},
                                     {"annee", 2025},
                                     {"type_paiement", "mensualite"},
                                     {"montant", 15000},
                                     {"mode_paiement", "especes"}}));
    EXPECT_FALSE(e->formulaire_ouvert()) << message_du_formulaire(*e).toStdString();
    const auto sans_carnet = p.file.operation(e->courant);
    ASSERT_TRUE(sans_carnet);
    EXPECT_TRUE(valeurs::vide(valeurs::champ(sans_carnet->corps, "numero_recu"))) << sans_carnet->corps.dump();
    EXPECT_EQ(valeurs::texte_ou_vide(sans_carnet->corps, "inscription"), QStringLiteral("i3"));
    // The book was asked, and only once the payment was on disk.
    ASSERT_FALSE(demandes.empty());
    for (const auto& [url, nombre] : demandes) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(nombre, en_file + 1);
    }
    EXPECT_TRUE(demandes.front().first.endsWith(QStringLiteral("/api/v1/carnets/")));
    EXPECT_EQ(p.file.nombre(), en_file + 1);
    EXPECT_EQ(compteur(), 7);
    EXPECT_FALSE(recus::charger(dossier, QStringLiteral("E2")));
}

TEST(Poste, une_synchro_finie_pendant_l_enregistrement_attend_la_fin_du_geste) {
    modale::GuichetTemporaire g(oui());
    Poste p;
    deux_classes(p);
    espace::Espace& espace = p.poste();
    auto* e = p.ecran(QStringLiteral("classes"));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->relire_apres_synchro());
    int lectures_pendant = -1;
    p.reponse = [&](const Requete&) {
        // A synchronisation that pulled rows ends now, while the write waits for its answer: the
        // workspace's own end of it, at a moment no person chooses.
        synchro::Rapport rapport;
        rapport.tirees = 1;
        rapport.hors_ligne = true;
        essai::acces(espace)._sur_fin_synchro(rapport);
        lectures_pendant = e->lectures.lister;
        return repondre(400, Json{{"detail", "Non."}, {"message", "Non."}});
    };

    // A deletion refused, the list in view: nothing reloaded under the waiting write, reloaded
    // at the end of the gesture.
    ASSERT_TRUE(cliquer_la_ligne(*e, QStringLiteral("c2")));
    int avant = e->lectures.lister;
    soutien::cliquer(e->bouton_supprimer);
    ASSERT_EQ(p.requetes.size(), 1u);
    EXPECT_EQ(lectures_pendant, avant);
    EXPECT_GT(e->lectures.lister, avant);
    EXPECT_TRUE(e->servi.has_value());
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("L'établissement a répondu : Non."));
    EXPECT_TRUE(p.banc.miroir->lire(QStringLiteral("classes"), QStringLiteral("c2")));
    EXPECT_TRUE(e->relire_apres_synchro());

    // A save refused, its form in view: nothing reloaded under it either, the refusal stays in the
    // form, and the list is read again once back in view.
    ASSERT_TRUE(nouveau(*e));
    avant = e->lectures.lister;
    ASSERT_TRUE(enregistrer(*e, nouvelle_classe("4e C")));
    ASSERT_EQ(p.requetes.size(), 2u);
    EXPECT_EQ(lectures_pendant, avant);
    EXPECT_TRUE(e->formulaire_ouvert());
    EXPECT_EQ(message_du_formulaire(*e), QStringLiteral("L'établissement a répondu : Non."));
    soutien::presser(espace, Qt::Key_Escape);
    soutien::attendre([&] { return !e->formulaire_ouvert() && espace.ecran_courant() == e && e->servi; }, 5000);
    EXPECT_EQ(espace.ecran_courant(), e);
    EXPECT_GT(e->lectures.lister, avant);
    EXPECT_TRUE(e->servi.has_value());
    EXPECT_TRUE(e->relire_apres_synchro());
}
