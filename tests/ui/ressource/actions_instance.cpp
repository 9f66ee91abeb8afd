// CTest label: actions
// The catalogue's decisions from the resource screens against mirevo-instance: lessons validated
// offline and replayed, the month's payslips generated from the small form, homework marks poured
// into a period, a reason asked before a rejection, the buttons and the refusal of a person
// without the right, a series stopped at its first refusal, and the marks of an evaluation in a
// child page over every year.
#include "gestes_actions.h"
#include "poste_sur_instance.h"
#include "soutien/ressource_sur_miroir.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/kit/modale.h"
#include "ui/ressource/formulaire.h"

#include <QDate>
#include <QDialog>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

using essai_ressource::Banc;
using soutien::InstanceDemo;

using essai_actions::action_de;
using essai_actions::choisir;
using essai_actions::decider;

namespace {

const QStringList TIREES = {QStringLiteral("ecoles"),      QStringLiteral("annees-scolaires"),
                            QStringLiteral("periodes"),    QStringLiteral("classes"),
                            QStringLiteral("eleves"),      QStringLiteral("seances"),
                            QStringLiteral("devoirs"),     QStringLiteral("remises-devoir"),
                            QStringLiteral("fiches-paie"), QStringLiteral("evaluations"),
                            QStringLiteral("notes")};

using essai_ressource::demo;

// One workstation signed in, viewing the account's first school.
struct Poste : essai_ressource::PosteSurInstance {
    explicit Poste(const QString& identifiant = {}, const QString& mot_de_passe = {})
        : PosteSurInstance(TIREES, true, identifiant, mot_de_passe) {}
    // The row as the instance holds it now.
    Json sur_l_instance(const QString& nom, const QString& id) const {
        return client->get(QStringLiteral("/ressources/") + nom + QLatin1Char('/') + id + QLatin1Char('/'));
    }
};

// The button of the row's child list `nom` clicked; the page it opened, null when none.
ressource::PageDesEnfants* ouvrir_les_enfants(espace::Espace& espace, ressource::EcranRessource& e,
                                              const QString& nom) {
    for (const auto& [enfant, bouton] : e.boutons_enfants)
        if (enfant == nom && bouton->isVisible()) {
            soutien::cliquer(bouton);
            ressource::PageDesEnfants* page = nullptr;
            soutien::attendre(
                [&] {
                    for (ressource::PageDesEnfants* p : espace.findChildren<ressource::PageDesEnfants*>())
                        if (p->isVisible()) page = p;
                    return page != nullptr;
                },
                5000);
            return page;
        }
    return nullptr;
}

// The shown rows whose `cle` holds `valeur`, in table order.
QStringList ou(const ressource::EcranRessource& e, const char* cle, const QString& valeur) {
    QStringList ids;
    for (const Json& l : e.lignes)
        if (valeurs::texte_de(l, cle) == valeur) ids << valeurs::texte_de(l, "id");
    return ids;
}

struct Reseau {
    std::vector<std::pair<bool, QString>> recus;
    explicit Reseau(ecran::EcranMetier* e) {
        QObject::connect(e, &ecran::EcranMetier::reseau, e,
                         [this](bool en_ligne, const QString& detail) { recus.emplace_back(en_ligne, detail); });
    }
};

// Answers every confirmation from the keyboard: Tab to its button, then Return; the window under
// it gets the keyboard back, as the window manager gives it.
modale::Guichet oui() {
    modale::Guichet g;
    g.executer = [](QDialog& d) {
        QWidget* dessous = d.parentWidget() ? d.parentWidget()->window() : nullptr;
        const int r = soutien::repondre_au_clavier(d, {Qt::Key_Tab, Qt::Key_Return});
        if (dessous) QApplication::setActiveWindow(dessous);
        return r;
    };
    return g;
}

}  // namespace

TEST(Instance, valider_trois_seances_hors_ligne_puis_le_rejeu) {
    Poste p;
    p.tirer();
    auto* e = p.ecran(QStringLiteral("seances"));
    ASSERT_NE(e, nullptr);
    const QStringList saisies = ou(*e, "statut", QStringLiteral("saisie"));
    ASSERT_GE(saisies.size(), 3);
    const QStringList trois = saisies.mid(0, 3);
    demo().arreter();
    choisir(*e, trois);
    ASSERT_EQ(e->courants.size(), 3);
    Reseau reseau(e);
    ASSERT_TRUE(decider(*e, QStringLiteral("Valider")));

    EXPECT_EQ(e->bandeau->texte(),
              QStringLiteral("Sans réseau : 3 gestes gardés sur ce poste, envoyés au retour de la connexion."));
    ASSERT_EQ(reseau.recus.size(), 1u);
    EXPECT_EQ(reseau.recus[0], std::make_pair(false, QStringLiteral("gardé sur ce poste")));
    EXPECT_EQ(p.file->nombre(), 3);
    for (const QString& id : trois) {
        const QString adresse = QStringLiteral("/seances/") + id + QStringLiteral("/valider/");
        const auto op = p.file->operation(QStringLiteral("POST:") + adresse);
        ASSERT_TRUE(op) << id.toStdString();
        EXPECT_EQ(op->methode, QStringLiteral("POST"));
        EXPECT_EQ(op->url, adresse);
        EXPECT_EQ(op->ressource, QStringLiteral("seances"));
        EXPECT_EQ(op->objet, id);
        EXPECT_EQ(op->libelle, QStringLiteral("Séances : valider"));
        // The row waits, its state not guessed.
        const Json ligne = p.banc.miroir->lire(QStringLiteral("seances"), id).value_or(Json());
        EXPECT_EQ(valeurs::champ(ligne, "_local"), Json(true));
        EXPECT_EQ(valeurs::texte_de(ligne, "statut"), QStringLiteral("saisie"));
    }
    // Deciding again on the same rows replaces the waiting gestures.
    choisir(*e, trois);
    ASSERT_TRUE(decider(*e, QStringLiteral("Valider")));
    EXPECT_EQ(p.file->nombre(), 3);

    // The replay, the network back: each lesson validated once, the queue empty, the mirror holding the server's rows.
    demo().redemarrer();
    const synchro::Rapport rapport = synchro::rejouer(*p.client, *p.file, p.banc.miroir.get());
    EXPECT_EQ(rapport.envoyees, 3);
    EXPECT_EQ(p.file->nombre(), 0);
    for (const QString& id : trois) {
        const Json serveur = p.sur_l_instance(QStringLiteral("seances"), id);
        EXPECT_EQ(valeurs::texte_de(serveur, "statut"), QStringLiteral("valide"));
        EXPECT_EQ(valeurs::texte_de(serveur, "validee_par"), demo().identifiant());
        const Json ligne = p.banc.miroir->lire(QStringLiteral("seances"), id).value_or(Json());
        EXPECT_EQ(valeurs::texte_de(ligne, "statut"), QStringLiteral("valide"));
        EXPECT_NE(valeurs::champ(ligne, "_local"), Json(true));
    }
    // A replayed decision answers the row as it stands.
    const Json avant = p.sur_l_instance(QStringLiteral("seances"), trois[0]);
    const Json encore = p.client->envoyer(
        QStringLiteral("POST"), QStringLiteral("/seances/") + trois[0] + QStringLiteral("/valider/"), Json::object());
    EXPECT_EQ(encore, avant);
}

TEST(Instance, generer_le_mois_par_le_petit_formulaire) {
    Poste p;
    p.tirer();
    auto* e = p.ecran(QStringLiteral("fiches-paie"));
    ASSERT_NE(e, nullptr);
    const ressources::Action& generer = action_de(QStringLiteral("fiches-paie"), QStringLiteral("Générer le mois"));
    const QDate jour = demo().horloge().date();
    ASSERT_TRUE(decider(*e, generer.libelle));
    formulaire::FormulaireRessource* f = e->formulaire_ouvert();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->titre->text(), QStringLiteral("Générer le mois"));
    const Json vide = f->corps_du_formulaire();
    EXPECT_TRUE(vide.contains("mois") && vide.contains("annee")) << vide.dump();
    const size_t avant = p.banc.miroir->lister(QStringLiteral("fiches-paie")).size();
    ASSERT_TRUE(soutien::remplir_et_enregistrer(f, Json{{"mois", jour.month()}, {"annee", jour.year()}}));
    EXPECT_EQ(e->formulaire_ouvert(), nullptr);
    // The payslips the instance made are in the mirror at once.
    std::vector<Json> du_mois;
    for (const Json& l : p.banc.miroir->lister(QStringLiteral("fiches-paie")))
        if (valeurs::champ(l, "mois") == Json(jour.month()) && valeurs::champ(l, "annee") == Json(jour.year()))
            du_mois.push_back(l);
    ASSERT_GE(du_mois.size(), 2u);
    EXPECT_EQ(p.banc.miroir->lister(QStringLiteral("fiches-paie")).size(), avant + du_mois.size());
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Générer le mois : fait — ") + QString::number(du_mois.size()) +
                                       QStringLiteral(" lignes."));

    // Offline, twice: two operations of their own.
    demo().arreter();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(decider(*e, generer.libelle));
        ASSERT_NE(e->formulaire_ouvert(), nullptr);
        ASSERT_TRUE(
            soutien::remplir_et_enregistrer(e->formulaire_ouvert(), Json{{"mois", 1}, {"annee", jour.year() + 1}}));
        EXPECT_EQ(e->bandeau->texte(),
                  QStringLiteral("Sans réseau : 1 geste gardé sur ce poste, envoyé au retour de la connexion."));
    }
    const std::vector<attente::Operation> ops = p.file->file();
    ASSERT_EQ(ops.size(), 2u);
    for (const attente::Operation& op : ops) {
        EXPECT_TRUE(op.identifiant.startsWith(QStringLiteral("/ressources/fiches-paie/generer/#")));
        EXPECT_EQ(op.url, QStringLiteral("/ressources/fiches-paie/generer/"));
        EXPECT_TRUE(op.objet.isEmpty());
    }
    EXPECT_NE(ops[0].identifiant, ops[1].identifiant);
    demo().redemarrer();
}

TEST(Instance, verser_au_bulletin_et_refus_dans_le_petit_formulaire) {
    Poste p;
    p.tirer();
    auto* e = p.ecran(QStringLiteral("devoirs"));
    ASSERT_NE(e, nullptr);
    QString devoir;
    for (const Json& l : e->lignes)
        if (valeurs::texte_de(l, "type_devoir") == QLatin1String("maison") &&
            valeurs::entier(valeurs::champ(l, "nb_remises")).value_or(0) > 0) {
            devoir = valeurs::texte_de(l, "id");
            break;
        }
    ASSERT_FALSE(devoir.isEmpty());
    long long notees = 0;
    for (const Json& r :
         p.banc.miroir->lister(QStringLiteral("remises-devoir"), QString(), Json{{"devoir", devoir.toStdString()}}))
        if (!valeurs::champ(r, "note").is_null()) ++notees;
    ASSERT_GT(notees, 0);
    const Json ligne = p.banc.miroir->lire(QStringLiteral("devoirs"), devoir).value_or(Json());
    std::vector<Json> periodes = p.banc.miroir->lister(
        QStringLiteral("periodes"), QString(), Json{{"annee_scolaire", valeurs::champ(ligne, "annee_scolaire")}},
        QStringLiteral("ordre"));
    ASSERT_GE(periodes.size(), 2u);
    choisir(*e, {devoir});
    const ressources::Action& verser = action_de(QStringLiteral("devoirs"), QStringLiteral("Verser au bulletin"));
    ASSERT_TRUE(decider(*e, verser.libelle));
    ASSERT_NE(e->formulaire_ouvert(), nullptr);
    ASSERT_TRUE(soutien::remplir_et_enregistrer(e->formulaire_ouvert(), Json{{"periode", periodes[0]["id"]}}));
    EXPECT_EQ(e->formulaire_ouvert(), nullptr);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Verser au bulletin : fait — ") + QString::number(notees) +
                                       QStringLiteral(" notes versées."));
    // The answered row replaced the mirror's, and stays chosen.
    const Json apres = p.banc.miroir->lire(QStringLiteral("devoirs"), devoir).value_or(Json());
    EXPECT_EQ(valeurs::champ(apres, "versees"), Json(notees));
    EXPECT_FALSE(valeurs::texte_de(apres, "evaluation_versee").isEmpty());
    EXPECT_EQ(e->courant, devoir);
    EXPECT_EQ(e->courants, QStringList{devoir});

    // A locked period: the refusal stays in the small form, its save button usable again.
    const QString verrouillee = valeurs::texte_de(periodes[1], "id");
    p.client->envoyer(QStringLiteral("POST"),
                      QStringLiteral("/ressources/periodes/") + verrouillee + QStringLiteral("/verrouiller/"),
                      Json::object());
    // F5 reads the list again, which leaves its banner empty; the row chosen again.
    soutien::actualiser(p.poste());
    ASSERT_TRUE(e->bandeau->texte().isEmpty());
    choisir(*e, {devoir});
    ASSERT_TRUE(decider(*e, verser.libelle));
    formulaire::FormulaireRessource* f = e->formulaire_ouvert();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(soutien::remplir_et_enregistrer(f, Json{{"periode", verrouillee.toStdString()}}));
    ASSERT_EQ(e->formulaire_ouvert(), f);
    EXPECT_EQ(f->bandeau->texte(), QStringLiteral("L'établissement a répondu : La période « ") +
                                       valeurs::texte_de(periodes[1], "nom") +
                                       QStringLiteral(" » est verrouillée : on n'y verse plus de note."));
    EXPECT_TRUE(f->bouton_enregistrer->isEnabled());
    EXPECT_TRUE(e->bandeau->texte().isEmpty());
    soutien::cliquer(f->bouton_annuler);
}

TEST(Instance, rejeter_demande_son_motif) {
    Poste p;
    p.tirer();
    auto* e = p.ecran(QStringLiteral("seances"));
    ASSERT_NE(e, nullptr);
    const QString id = ou(*e, "statut", QStringLiteral("saisie")).value(0);
    ASSERT_FALSE(id.isEmpty());
    choisir(*e, {id});
    const ressources::Action& rejeter = action_de(QStringLiteral("seances"), QStringLiteral("Rejeter"));
    std::optional<QString> tape;
    QString titre, question;
    int demandes = 0;
    modale::Guichet g = oui();
    g.saisir_texte = [&](QWidget*, const QString& t, const QString& l, const QString&) {
        ++demandes;
        titre = t;
        question = l;
        return tape;
    };
    modale::GuichetTemporaire guichet(g);

    // Cancelled: nothing sent, nothing said.
    ASSERT_TRUE(decider(*e, rejeter.libelle));
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(titre, QStringLiteral("Rejeter"));
    EXPECT_EQ(question, QStringLiteral("Motif du rejet"));
    EXPECT_EQ(valeurs::texte_de(p.sur_l_instance(QStringLiteral("seances"), id), "statut"), QStringLiteral("saisie"));
    EXPECT_TRUE(e->bandeau->texte().isEmpty());
    EXPECT_EQ(p.file->nombre(), 0);

    // Blanks: an empty reason is sent.
    tape = QStringLiteral("   ");
    ASSERT_TRUE(decider(*e, rejeter.libelle));
    const Json serveur = p.sur_l_instance(QStringLiteral("seances"), id);
    EXPECT_EQ(valeurs::texte_de(serveur, "statut"), QStringLiteral("rejetee"));
    EXPECT_EQ(valeurs::champ(serveur, "motif_rejet"), Json(""));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Rejeter : fait."));
    EXPECT_EQ(valeurs::texte_de(p.banc.miroir->lire(QStringLiteral("seances"), id).value_or(Json()), "statut"),
              QStringLiteral("rejetee"));
}

TEST(Instance, sans_le_droit_et_refus_au_milieu_d_une_serie) {
    InstanceDemo& instance = demo();
    instance.creer_compte(
        Json{{"identifiant", "essai-vie"}, {"mot_de_passe", "m0t-de-passe"}, {"droits", {"vie_scolaire"}}});
    Poste p;
    p.tirer();
    Poste vie(QStringLiteral("essai-vie"), QStringLiteral("m0t-de-passe"));
    ASSERT_TRUE(vie.compte.droits.has_value());
    // The person sees the lessons, not their decisions: her workspace over the head's mirror.
    vie.poste(p.banc.miroir.get());
    auto* e = vie.ecran(QStringLiteral("seances"));
    ASSERT_NE(e, nullptr);
    const QStringList saisies = ou(*e, "statut", QStringLiteral("saisie"));
    ASSERT_GE(saisies.size(), 3);
    choisir(*e, {saisies[0]});
    for (const auto& [action, bouton] : e->boutons_actions)
        EXPECT_TRUE(bouton->isHidden()) << action->libelle.toStdString();
    // The same address for that person: 403 and its sentence in the banner.
    const std::string phrase = "Votre profil ne permet pas « Valider » sur « seances ».";
    const auto reponse =
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/seances/") + saisies[0] + QStringLiteral("/valider/"),
                         Json::object(), vie.client->jetons()->acces);
    EXPECT_EQ(reponse.statut, 403);
    EXPECT_EQ(reponse.json.value("detail", ""), phrase);
    // No button offers it: the decision asked of the screen as its button would, to meet the
    // server's refusal.
    e->decider(action_de(QStringLiteral("seances"), QStringLiteral("Valider")));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("L'établissement a répondu : ") + QString::fromStdString(phrase));
    EXPECT_EQ(vie.file->nombre(), 0);

    // The second of three rejected meanwhile on the server: the first is done, the third never sent.
    auto* direction = p.ecran(QStringLiteral("seances"));
    ASSERT_NE(direction, nullptr);
    const QStringList trois = ou(*direction, "statut", QStringLiteral("saisie")).mid(0, 3);
    ASSERT_EQ(trois.size(), 3);
    p.client->envoyer(QStringLiteral("POST"), QStringLiteral("/seances/") + trois[1] + QStringLiteral("/rejeter/"),
                      Json{{"motif", "Absent du pointage"}});
    choisir(*direction, trois);
    ASSERT_EQ(direction->courants, trois);
    ASSERT_TRUE(decider(*direction, QStringLiteral("Valider")));
    EXPECT_EQ(direction->bandeau->texte(),
              QStringLiteral("L'établissement a répondu : Cette séance a été rejetée : elle ne se valide plus."));
    EXPECT_EQ(valeurs::texte_de(p.banc.miroir->lire(QStringLiteral("seances"), trois[0]).value_or(Json()), "statut"),
              QStringLiteral("valide"));
    EXPECT_EQ(valeurs::texte_de(p.sur_l_instance(QStringLiteral("seances"), trois[2]), "statut"),
              QStringLiteral("saisie"));
    EXPECT_EQ(p.file->nombre(), 0);
    // No summary, no reload: the selection stays.
    EXPECT_EQ(direction->courants, trois);
}

TEST(Instance, notes_d_une_evaluation_sur_toutes_les_annees) {
    Poste p;
    p.tirer();
    // Last year's school year, closed, and one of its evaluations.
    QString close;
    for (const Json& a : p.banc.miroir->lister(QStringLiteral("annees-scolaires"), p.ecole()))
        if (valeurs::champ(a, "cloturee") == Json(true)) close = valeurs::texte_de(a, "id");
    ASSERT_FALSE(close.isEmpty());
    const std::vector<Json> anciennes =
        p.banc.miroir->lister(QStringLiteral("evaluations"), p.ecole(), Json{{"annee_scolaire", close.toStdString()}});
    ASSERT_FALSE(anciennes.empty());
    const Json evaluation = anciennes.front();
    const QString id = valeurs::texte_de(evaluation, "id");
    const std::vector<Json> notes =
        p.banc.miroir->lister(QStringLiteral("notes"), QString(), Json{{"evaluation", id.toStdString()}});
    ASSERT_GE(notes.size(), 2u);

    // Viewing the open year, the marks of last year's evaluation are all there, one row per mark.
    // (The page of a row the open year's list does not show, which no gesture opens: made as its
    // list makes it.)
    auto* e = p.ecran(QStringLiteral("evaluations"));
    ASSERT_NE(e, nullptr);
    auto* page = new ressource::PageDesEnfants(e, *ressources::trouver(QStringLiteral("notes")),
                                               QStringLiteral("evaluation"), evaluation);
    EXPECT_EQ(page->ecran->lignes.size(), notes.size());
    EXPECT_FALSE(page->ecran->par_eleve);
    EXPECT_TRUE(page->ecran->bouton_detail->isChecked());
    for (const Json& l : page->ecran->lignes) EXPECT_EQ(valeurs::texte_de(l, "evaluation"), id);
    EXPECT_EQ(page->nom_parent, valeurs::texte_de(evaluation, "titre"));
    QTest::keyClick(page, Qt::Key_Escape);
    QApplication::processEvents();

    // Viewing the closed year, taken in the workspace's chooser, the child list is not frozen;
    // opened from the chosen row by its button.
    espace::Espace& espace = p.poste();
    ASSERT_TRUE(espace.selecteur_annee);
    const QString libelle =
        valeurs::texte_de(p.banc.miroir->lire(QStringLiteral("annees-scolaires"), close).value_or(Json()), "libelle");
    ASSERT_FALSE(libelle.isEmpty());
    int rang = -1;
    for (int i = 0; i < espace.selecteur_annee->count(); ++i)
        if (espace.selecteur_annee->itemText(i).contains(libelle)) rang = i;
    ASSERT_GE(rang, 0);
    ASSERT_TRUE(soutien::prendre_au_rang(espace.selecteur_annee, rang));
    e = p.ecran(QStringLiteral("evaluations"));
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(ou(*e, "id", id).isEmpty());
    choisir(*e, {id});
    auto* ouverte = ouvrir_les_enfants(espace, *e, QStringLiteral("notes"));
    ASSERT_NE(ouverte, nullptr);
    EXPECT_TRUE(ouverte->ecran->figee_par_l_annee().isEmpty());
    EXPECT_EQ(ouverte->ecran->filtre_parent, (Json{{"evaluation", id.toStdString()}}));
    EXPECT_EQ(ouverte->ecran->lignes.size(), notes.size());
    QTest::keyClick(ouverte, Qt::Key_Escape);
}
