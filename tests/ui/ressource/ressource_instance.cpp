// CTest label: ressource
// The resource screens against mirevo-instance: reading rights per account (the list, a row,
// the pull and the snapshot), the role accounts and an account made for a test, pupils' photos
// and schools' logos, and every catalogue entry's screen over a mirror pulled from the demo,
// reading as the cell rules say and filling the width. With MIREVO_CAPTURE_ELEVES set, the
// pupils screen of the demo school is saved there as a picture.
#include "ouvert.h"
#include "soutien/postes_des_commandes.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "catalogue/menu.h"
#include "reglages.h"
#include "socle/valeurs.h"
#include "soutien/acces/ressource.h"
#include "soutien/instance_demo.h"
#include "synchro/synchro.h"
#include "ui/kit/tableau.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

using essai_ressource::Banc;
using soutien::InstanceDemo;

namespace {

// The role accounts the demo instance seeds (build settings).
const QString COMPTABLE = QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT);
const QString VIE_SCOLAIRE = QString::fromUtf8(MIREVO_VIE_SCOLAIRE_IDENTIFIANT);
const QString ACCUEIL = QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT);
const QString MDP_ROLES = QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE);

struct Connecte {
    std::unique_ptr<api::client::ClientApi> client;
    api::enseignant::Compte compte;
};

Connecte connecter(const InstanceDemo& instance, const QString& identifiant, const QString& mot_de_passe) {
    Connecte c;
    c.client = std::make_unique<api::client::ClientApi>(instance.racine_api());
    c.client->connecter(identifiant, mot_de_passe);
    c.compte = api::enseignant::Compte::depuis(c.client->get(QStringLiteral("/moi/")));
    return c;
}

QString jeton_de(const InstanceDemo& instance, const QString& identifiant, const QString& mot_de_passe) {
    const auto r =
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                         Json{{"username", identifiant.toStdString()}, {"password", mot_de_passe.toStdString()}});
    return r.json.is_object() ? QString::fromStdString(r.json.value("access", "")) : QString();
}

// The instance of the whole file, with the demo school: the one the workstations of the
// workspace tests sign in to.
InstanceDemo& demo() { return essai_commandes::instance(); }

// A workspace of that workstation shown offscreen, and the screen of a catalogue entry opened in
// it from the palette.
ressource::EcranRessource* ouvrir(espace::Espace& e, const QString& nom) {
    if (!e.isVisible()) essai_commandes::montrer(e);
    const ressources::Ressource* r = ressources::trouver(nom);
    return r ? soutien::ouvrir_la_liste_par_la_palette(e, r->titre) : nullptr;
}

// The list of `nom` that opens from a row of its parent list (no panel entry of its own): the
// parent opened from the palette (or from its own parent's row), its first row clicked, then the child's button. The
// child's screen, or nullptr when a step failed.
ressource::EcranRessource* ouvrir_sous_la_ligne(espace::Espace& e, const QString& nom) {
    for (const menu::Paires* table : {&menu::SOUS_PAGES(), &menu::AUSSI_AU_VOLET()})
        for (const auto& [enfant, parent] : *table) {
            if (enfant != nom) continue;
            auto* p = ouvrir(e, parent);
            if (!p) p = ouvrir_sous_la_ligne(e, parent);  // a child list of a child list
            if (!p) continue;
            // A list of one row per pupil shows its rows themselves by its detail toggle.
            if (p->par_eleve && p->bouton_detail) soutien::cliquer(p->bouton_detail);
            if (p->lignes.empty()) continue;
            if (!essai_ressource::cliquer_la_ligne(*p, valeurs::texte_de(p->lignes.front(), "id"))) continue;
            auto* bouton = p->findChild<QPushButton*>(QStringLiteral("bouton_enfant_") + nom);
            if (!bouton || !bouton->isVisible() || !bouton->isEnabled()) continue;
            soutien::cliquer(bouton);
            if (auto* page = qobject_cast<ressource::PageDesEnfants*>(e.ecran_courant())) return page->ecran;
        }
    return nullptr;
}

}  // namespace

TEST(Instance, droits_de_lecture_de_la_liste_de_la_ligne_et_de_l_instantane) {
    InstanceDemo& instance = demo();
    const QString comptable = jeton_de(instance, COMPTABLE, MDP_ROLES);
    ASSERT_FALSE(comptable.isEmpty());
    const QString direction = instance.jeton();
    const auto absences =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/absences/?taille=1"), nullptr, direction);
    ASSERT_EQ(absences.statut, 200);
    ASSERT_FALSE(absences.json["results"].empty());
    const std::string une = valeurs::texte_de(absences.json["results"][0], "id").toStdString();
    for (const QString& chemin :
         {QStringLiteral("/ressources/absences/"),
          QStringLiteral("/ressources/absences/?modifie_depuis=2020-01-01T00:00:00.000000Z"),
          QStringLiteral("/ressources/absences/") + QString::fromStdString(une) + QLatin1Char('/')}) {
        const auto r = instance.appeler(QStringLiteral("GET"), chemin, nullptr, comptable);
        EXPECT_EQ(r.statut, 403) << chemin.toStdString();
        EXPECT_EQ(r.json.value("detail", ""), "Vos droits ne vous permettent pas de lire « Absences ».")
            << chemin.toStdString();
    }
    EXPECT_EQ(
        instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/encaissements/?taille=1"), nullptr, comptable)
            .statut,
        200);
    // The snapshot leaves out what the account may not read.
    const auto flux =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/instantane/?ressources=absences,encaissements,eleves"),
                         nullptr, comptable);
    ASSERT_EQ(flux.statut, 200);
    const auto plan = json::lire(flux.corps.left(flux.corps.indexOf('\n')));
    ASSERT_TRUE(plan && plan->contains("plan"));
    QStringList noms;
    for (const Json& e : (*plan)["plan"]) noms << QString::fromStdString(e["ressource"].get<std::string>());
    noms.sort();
    EXPECT_EQ(noms, (QStringList{QStringLiteral("eleves"), QStringLiteral("encaissements")}));
}

TEST(Instance, comptes_de_role_moi_et_compte_de_pilotage) {
    InstanceDemo& instance = demo();
    const Connecte comptable = connecter(instance, COMPTABLE, MDP_ROLES);
    const Connecte vie = connecter(instance, VIE_SCOLAIRE, MDP_ROLES);
    const Connecte accueil = connecter(instance, ACCUEIL, MDP_ROLES);
    EXPECT_EQ(comptable.compte.ecoles.size(), 2);
    EXPECT_EQ(comptable.compte.droits,
              (QSet<QString>{QStringLiteral("compta_saisie"), QStringLiteral("compta_recouvrement"),
                             QStringLiteral("compta_resultats")}));
    ASSERT_EQ(vie.compte.ecoles.size(), 1);
    EXPECT_EQ(vie.compte.droits, QSet<QString>{QStringLiteral("vie_scolaire")});
    EXPECT_EQ(accueil.compte.droits, QSet<QString>{QStringLiteral("familles")});
    EXPECT_EQ(accueil.compte.identifiant, ACCUEIL);
    // The school-life officer reads the rows of his school only.
    const Json eleves =
        vie.client->get(QStringLiteral("/ressources/eleves/"), {{QStringLiteral("taille"), QStringLiteral("1000")}});
    ASSERT_FALSE(eleves["results"].empty());
    for (const Json& e : eleves["results"]) {
        EXPECT_EQ(valeurs::texte_de(e, "ecole"), vie.compte.ecoles[0].id);
    }
    // And so does his snapshot stream.
    const auto flux = instance.appeler(QStringLiteral("GET"), QStringLiteral("/instantane/?ressources=eleves"), nullptr,
                                       jeton_de(instance, VIE_SCOLAIRE, MDP_ROLES));
    ASSERT_EQ(flux.statut, 200);
    int recus = 0;
    for (const QByteArray& ligne : flux.corps.split('\n')) {
        const auto message = json::lire(ligne);
        if (!message || !message->contains("lignes")) continue;
        for (const Json& e : (*message)["lignes"]) {
            ++recus;
            EXPECT_EQ(valeurs::texte_de(e, "ecole"), vie.compte.ecoles[0].id);
        }
    }
    EXPECT_EQ(recus, static_cast<int>(eleves["results"].size()));
    // An account made for a test: its rights, its schools, its /moi/.
    const QString ecole = vie.compte.ecoles[0].id;
    instance.creer_compte(Json{{"identifiant", "essai-notes"},
                               {"mot_de_passe", "m0t-de-passe"},
                               {"droits", {"scolarite"}},
                               {"ecoles", {ecole.toStdString()}}});
    const Connecte essai = connecter(instance, QStringLiteral("essai-notes"), QStringLiteral("m0t-de-passe"));
    EXPECT_EQ(essai.compte.droits, QSet<QString>{QStringLiteral("scolarite")});
    ASSERT_EQ(essai.compte.ecoles.size(), 1);
    EXPECT_EQ(essai.compte.ecoles[0].id, ecole);
    const QString jeton = jeton_de(instance, QStringLiteral("essai-notes"), QStringLiteral("m0t-de-passe"));
    EXPECT_EQ(instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/comptes/"), nullptr, jeton).statut,
              403);
    EXPECT_EQ(
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/inscriptions/"), nullptr, jeton).statut,
        200);
    // Without rights declared, nothing is withheld and /moi/ says none.
    instance.creer_compte(Json{{"identifiant", "essai-tout"}, {"mot_de_passe", "m0t-de-passe"}});
    const Connecte tout = connecter(instance, QStringLiteral("essai-tout"), QStringLiteral("m0t-de-passe"));
    EXPECT_FALSE(tout.compte.droits.has_value());
    EXPECT_EQ(tout.compte.ecoles.size(), 2);
    const QString jeton_tout = jeton_de(instance, QStringLiteral("essai-tout"), QStringLiteral("m0t-de-passe"));
    EXPECT_EQ(
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/absences/"), nullptr, jeton_tout).statut,
        200);
}

TEST(Instance, photos_des_eleves_et_logos_des_ecoles) {
    InstanceDemo& instance = demo();
    const Connecte direction = connecter(instance, instance.identifiant(), instance.mot_de_passe());
    const Json eleves = direction.client->get(QStringLiteral("/ressources/eleves/"),
                                              {{QStringLiteral("taille"), QStringLiteral("1000")}});
    int avec_photo = 0;
    QString photo;
    for (const Json& e : eleves["results"]) {
        if (valeurs::texte_de(e, "photo").isEmpty()) continue;
        ++avec_photo;
        if (photo.isEmpty()) photo = valeurs::texte_de(e, "photo");
    }
    // A few pupils of each school, not all.
    EXPECT_GT(avec_photo, 10);
    EXPECT_LT(avec_photo, static_cast<int>(eleves["results"].size()) / 4);
    ASSERT_FALSE(photo.isEmpty());
    const QImage image = QImage::fromData(direction.client->telecharger_adresse(photo));
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 64);
    const Json ecoles = direction.client->get(QStringLiteral("/ressources/ecoles/"));
    ASSERT_EQ(ecoles["results"].size(), 2u);
    int lus = 0, absents = 0;
    for (const Json& e : ecoles["results"]) {
        const QString logo = valeurs::texte_de(e, "logo");
        ASSERT_FALSE(logo.isEmpty());
        try {
            if (!QImage::fromData(direction.client->telecharger_adresse(logo)).isNull()) ++lus;
        } catch (const ErreurApi& erreur) {
            EXPECT_EQ(erreur.statut, 404);
            ++absents;
        }
    }
    EXPECT_EQ(lus, 1);
    EXPECT_EQ(absents, 1);
    // Only the address the row names is served.
    EXPECT_EQ(instance
                  .appeler(QStringLiteral("GET"),
                           QStringLiteral("/ressources/eleves/") + valeurs::texte_de(eleves["results"][0], "id") +
                               QStringLiteral("/nom/"),
                           nullptr, instance.jeton())
                  .statut,
              404);
}

TEST(Instance, le_comptable_tire_sans_les_absences_et_l_accueil_voit_les_eleves) {
    InstanceDemo& instance = demo();
    instance.poser_taille_page(1000);
    Banc banc;
    const Connecte comptable = connecter(instance, COMPTABLE, MDP_ROLES);
    const QStringList voulues = {QStringLiteral("absences"), QStringLiteral("encaissements"), QStringLiteral("eleves"),
                                 QStringLiteral("classes")};
    const synchro::Rapport rapport = synchro::tirer(*comptable.client, *banc.miroir, voulues);
    EXPECT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(banc.miroir->compter(QStringLiteral("absences")), 0);
    EXPECT_FALSE(banc.miroir->ressources_tirees().contains(QStringLiteral("absences")));
    EXPECT_GT(banc.miroir->compter(QStringLiteral("encaissements")), 100);
    // The payments come newest first, in the accountant's own workspace.
    essai_commandes::Demo poste_comptable(COMPTABLE, MDP_ROLES);
    auto espace_comptable = poste_comptable.espace();
    auto* paiements = ouvrir(*espace_comptable, QStringLiteral("encaissements"));
    ASSERT_NE(paiements, nullptr);
    ASSERT_GT(paiements->lignes.size(), 100u);
    const std::string cle = paiements->tri.first.toStdString();
    EXPECT_TRUE(paiements->tri.second);
    for (size_t i = 1; i < paiements->lignes.size(); ++i)
        ASSERT_GE(valeurs::texte_de(paiements->lignes[i - 1], cle), valeurs::texte_de(paiements->lignes[i], cle)) << i;
    EXPECT_GT(valeurs::texte_de(paiements->lignes.front(), cle), valeurs::texte_de(paiements->lignes.back(), cle));

    // The front desk: the pupils without the write controls of the registrar, with "Ouvrir un compte".
    essai_commandes::Demo accueil(ACCUEIL, MDP_ROLES);
    auto espace_accueil = accueil.espace();
    auto* eleves = ouvrir(*espace_accueil, QStringLiteral("eleves"));
    ASSERT_NE(eleves, nullptr);
    EXPECT_GT(eleves->lignes.size(), 200u);
    EXPECT_FALSE(eleves->bouton_nouveau->isVisible());
    EXPECT_FALSE(eleves->bouton_modifier->isVisible());
    EXPECT_FALSE(eleves->bouton_supprimer->isVisible());
    QStringList visibles;
    for (const auto& [action, b] : eleves->boutons_actions)
        if (b->isVisible()) visibles << b->text();
    EXPECT_EQ(visibles, QStringList{QStringLiteral("Ouvrir un compte")});
    ASSERT_TRUE(essai_ressource::cliquer_la_ligne(*eleves, valeurs::texte_de(eleves->lignes.front(), "id")));
    for (const auto& [action, b] : eleves->boutons_actions)
        if (b->isVisible()) {
            EXPECT_TRUE(b->isEnabled());
        }
}

// Every catalogue entry's screen over the demo school as the head sees it: it builds, loads,
// writes every cell as the cell rules say and fills the width without cutting what fits.
TEST(Instance, chaque_ecran_du_catalogue_lit_le_miroir_de_la_demo) {
    // The head's workstation: every resource the server serves him pulled into its mirror.
    essai_commandes::Demo& poste = essai_commandes::direction();
    auto espace = poste.espace();
    ASSERT_GT(essai_commandes::servies_a(poste.capacites, poste.compte).size(), 30);

    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression francaise(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    int remplies = 0, lignes = 0;
    QStringList fermees;
    for (const ressources::Ressource& r : ressources::CATALOGUE()) {
        // A child list read before is closed by Escape, as a person leaves it.
        for (int i = 0; i < 3 && qobject_cast<ressource::PageDesEnfants*>(espace->ecran_courant()); ++i) {
            soutien::touche(Qt::Key_Escape, Qt::NoModifier, espace.get());
            QApplication::setActiveWindow(espace.get());
        }
        ASSERT_EQ(qobject_cast<ressource::PageDesEnfants*>(espace->ecran_courant()), nullptr);
        auto* e = ouvrir(*espace, r.nom);
        if (!e) e = ouvrir_sous_la_ligne(*espace, r.nom);
        // The university's lists, which no school of the demonstration shows in its menu, and a child
        // list no row leads to: made and loaded as a workspace that shows them makes and loads
        // them, on this workstation's stores.
        std::unique_ptr<ressource::EcranRessource> hors_du_menu;
        if (!e) {
            fermees << r.nom;
            hors_du_menu.reset(static_cast<ressource::EcranRessource*>(
                ressource::fabriquer(r)(poste.client.get(), &poste.capacites, poste.cache.get())));
            hors_du_menu->miroir = poste.miroir.get();
            hors_du_menu->droits = poste.compte.droits;
            hors_du_menu->resize(1280, 800);
            hors_du_menu->show();
            hors_du_menu->charger();
            e = hors_du_menu.get();
        }
        ASSERT_TRUE(e->servi.has_value()) << r.nom.toStdString();
        EXPECT_TRUE(e->bandeau->texte().isEmpty()) << r.nom.toStdString();
        QCoreApplication::processEvents();
        const ressources::Paires& cols = e->colonnes();
        ASSERT_EQ(e->tableau->columnCount(), cols.size());
        const int n = std::min<int>(e->tableau->rowCount(), 60);
        lignes += e->tableau->rowCount();
        for (int ligne = 0; ligne < n; ++ligne) {
            const Json& donnee = e->lignes[static_cast<size_t>(ligne)];
            for (int c = 0; c < cols.size(); ++c) {
                const QString cle = cols[c].first;
                const Json& brute = valeurs::champ(donnee, cle.toStdString());
                ASSERT_LT(ligne, soutien::lignes_du_tableau(e->tableau));
                const QString texte = soutien::texte_de_cellule(e->tableau, ligne, c);
                const QString lieu = r.nom + QLatin1Char('.') + cle;
                EXPECT_EQ(texte, tableau::cellule_pour(cle, brute, essai::acces(e)._types().value(cle)).texte)
                    << lieu.toStdString();
                if (brute.is_boolean()) {
                    EXPECT_TRUE(texte == QStringLiteral("Oui") || texte == QStringLiteral("Non"));
                }
                if (brute.is_string() && iso.match(QString::fromStdString(brute.get<std::string>())).hasMatch()) {
                    EXPECT_TRUE(francaise.match(texte).hasMatch()) << lieu.toStdString() << " " << texte.toStdString();
                }
                if (brute.is_number_float() && std::abs(brute.get<double>()) < 1e15) {
                    EXPECT_FALSE(texte.contains(QLatin1Char('.'))) << lieu.toStdString();
                }
                if (cle.endsWith(QLatin1String("_nom"))) {
                    const ressources::Champ* ref = r.champ(cle.left(cle.size() - 4));
                    const QString id = valeurs::texte_de(donnee, cle.left(cle.size() - 4).toStdString());
                    if (ref && ref->type == QLatin1String("ref") && id.size() > 8) {
                        EXPECT_NE(texte, id) << lieu.toStdString();
                    }
                }
            }
        }
        // The width is filled; nothing is cut while the contents fit.
        if (e->tableau->rowCount() == 0) continue;
        const int utile = e->tableau->viewport()->width();
        int somme = 0, contenu = 0;
        for (int c = 0; c < cols.size(); ++c) {
            if (e->tableau->isColumnHidden(c)) continue;
            somme += e->tableau->columnWidth(c);
            contenu += tableau::largeur_du_contenu(e->tableau, c).first;
        }
        EXPECT_GE(somme, utile - 2) << r.nom.toStdString();
        if (contenu <= utile) {
            ++remplies;
            for (int c = 0; c < cols.size(); ++c) {
                if (e->tableau->isColumnHidden(c)) continue;
                EXPECT_GE(e->tableau->columnWidth(c) + 1,
                          std::min(tableau::largeur_du_contenu(e->tableau, c).first, tableau::LARGEUR_MAX))
                    << r.nom.toStdString() << " " << cols[c].first.toStdString();
            }
        }
    }
    EXPECT_GT(lignes, 1000);
    EXPECT_GT(remplies, 10);
    // What the workspace does not open is the university's, or a child list whose parent list has
    // no row in the demonstration to open it from.
    const auto sans_parent = [&](const QString& nom) {
        for (const menu::Paires* table : {&menu::SOUS_PAGES(), &menu::AUSSI_AU_VOLET()})
            for (const auto& [enfant, parent] : *table)
                if (enfant == nom && poste.miroir->compter(parent) == 0) return true;
        return false;
    };
    for (const QString& nom : fermees)
        EXPECT_TRUE(menu::codes_universite().contains(QStringLiteral("r:") + nom) || sans_parent(nom))
            << nom.toStdString();
    EXPECT_LT(fermees.size(), 30) << fermees.join(QLatin1Char(' ')).toStdString();
}

TEST(Instance, image_de_l_ecran_des_eleves) {
    essai_commandes::Demo& poste = essai_commandes::direction();
    theme::appliquer(*qApp, QStringLiteral("sombre"));
    auto espace = poste.espace();
    // The first school taken in the workspace's chooser.
    essai_commandes::montrer(*espace);
    ASSERT_NE(espace->selecteur, nullptr);
    int rang = espace->selecteur->findData(poste.compte.ecoles.value(0).id);
    if (rang < 0) rang = espace->selecteur->findText(poste.compte.ecoles.value(0).nom);
    ASSERT_TRUE(soutien::prendre_au_rang(espace->selecteur, rang));
    ASSERT_EQ(poste.client->ecole, poste.compte.ecoles.value(0).id);
    auto* eleves = ouvrir(*espace, QStringLiteral("eleves"));
    ASSERT_NE(eleves, nullptr);
    // Every photo of the school arrives from the instance, and reaches its cells.
    const int attendues = static_cast<int>(essai::acces(eleves)._cellules_d_image().size());
    int photos = 0;
    for (const Json& l : eleves->toutes) photos += valeurs::texte_de(l, "photo").isEmpty() ? 0 : 1;
    EXPECT_EQ(attendues, photos);
    EXPECT_GT(photos, 5);
    QDeadlineTimer limite(30000);
    const auto avec_icone = [&] {
        int n = 0;
        for (const auto& places : essai::acces(eleves)._cellules_d_image())
            for (const auto& [r, c] : places)
                if (soutien::cellule_lue(eleves->tableau, r, c).image) ++n;
        return n;
    };
    while (avec_icone() < attendues && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(avec_icone(), attendues);
    EXPECT_FALSE(eleves->tableau->isColumnHidden(0));
    const QPixmap image = eleves->grab();
    EXPECT_FALSE(image.isNull());
    if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_ELEVES"); !capture.isEmpty()) {
        EXPECT_TRUE(image.save(capture, "PNG"));
    }
}
