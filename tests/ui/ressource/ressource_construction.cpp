// CTest label: ressource
// Building the resource screen: which controls exist for which entry, their texts and roles, the
// sort taken from the catalogue's order, the body's order, the object name, nothing read while
// building; the rights rule and the selection; the sort keys and the overview's fold memory.
#include "ouvert.h"

#include "api/annees.h"
#include "api/client.h"
#include "soutien/acces/ressource.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "stockage/config.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <sys/stat.h>

using essai_ressource::Banc;
using essai_ressource::BancOuvert;

namespace {

// Collects the object names of the widgets held directly by the body layout, from first to last.
// Items that hold no widget, such as a nested layout or a spacer, are skipped. A widget without a
// name still counts and gives an empty string, which is why the expected lists further down begin
// with QString().
QStringList ordre_du_corps(const ressource::EcranRessource& e) {
    QStringList noms;
    for (int i = 0; i < e.corps->count(); ++i)
        if (QWidget* w = e.corps->itemAt(i)->widget()) noms << w->objectName();
    return noms;
}

}  // namespace

TEST(Construction, controles_selon_l_entree_et_rien_n_est_lu) {
    Banc banc;
    // Each flag says whether the control must exist at all. An entry that does not use a control
    // leaves its pointer null, so code that handles a screen must test these pointers before using
    // them.
    struct Cas {
        const char* nom;
        bool periode, detail, fiche_eleve;
    };
    for (const Cas& c : {Cas{"notes", true, true, true}, Cas{"absences", false, true, true},
                         Cas{"eleves", false, false, false}, Cas{"encaissements", false, false, false}}) {
        auto e = banc.ecran(QString::fromUtf8(c.nom));
        ASSERT_TRUE(e) << c.nom;
        EXPECT_EQ(e->objectName(), QStringLiteral("Ecran_") + QString::fromUtf8(c.nom));
        EXPECT_EQ(e->choix_periode != nullptr, c.periode) << c.nom;
        EXPECT_EQ(e->bouton_detail != nullptr, c.detail) << c.nom;
        EXPECT_EQ(e->bouton_fiche_eleve != nullptr, c.fiche_eleve) << c.nom;
        // The detail button goes with the lists that show one row per pupil, so a single flag
        // serves both checks.
        EXPECT_EQ(e->par_eleve, c.detail) << c.nom;
        // The three read counters are summed, so a single read made while building is enough to
        // fail the entry.
        EXPECT_EQ(e->lectures.lister + e->lectures.compter + e->lectures.lire, 0) << c.nom;
        EXPECT_EQ(e->recherche->placeholderText(), QStringLiteral("Rechercher…"));
        EXPECT_EQ(e->bouton_nouveau->property("role").toString(), QStringLiteral("principal"));
        // The usual tooltip of the "Nouveau" button is kept in this property. When a closed year
        // replaces the tooltip by its reason, this is the text that must come back; the rights
        // test below compares against it.
        EXPECT_FALSE(e->bouton_nouveau->property("infobulle_nouveau").toString().isEmpty());
        EXPECT_EQ(e->bouton_supprimer->property("role").toString(), QStringLiteral("danger"));
        EXPECT_EQ(e->bouton_exporter->text(), QStringLiteral("Exporter…"));
        EXPECT_EQ(e->tableau->selectionMode(), QAbstractItemView::ExtendedSelection);
        // isHidden() tells whether a child widget was hidden explicitly. isVisible() would say
        // nothing here, since it is false for the children of a window that has not been shown.
        for (const auto& [nom, b] : e->boutons_enfants) EXPECT_TRUE(b->isHidden()) << nom.toStdString();
    }
    auto notes = banc.ecran(QStringLiteral("notes"));
    // With nothing read yet, the periods are unknown: the chooser holds just the whole year, whose
    // empty data names no period.
    EXPECT_EQ(notes->choix_periode->count(), 1);
    EXPECT_EQ(notes->choix_periode->itemText(0), QStringLiteral("Toute l'année"));
    EXPECT_TRUE(notes->choix_periode->itemData(0).toString().isEmpty());
    EXPECT_FALSE(notes->bouton_detail->isChecked());
    EXPECT_EQ(notes->colonnes().size(), 7);
    EXPECT_EQ(tableau::titre_de_la_colonne(notes->tableau, 4), QStringLiteral("MOYENNE /20"));
    // The pupils: their record, their documents, their import, their actions in catalogue order.
    auto eleves = banc.ecran(QStringLiteral("eleves"));
    ASSERT_NE(eleves->bouton_fiche, nullptr);
    EXPECT_EQ(eleves->bouton_pdf_groupe->text(), QStringLiteral("Cartes de la classe"));
    EXPECT_EQ(eleves->bouton_importer->property("role").toString(), QStringLiteral("discret"));
    // Equal sizes are required first, otherwise the loop could pass on a list of buttons that
    // lacks some of the catalogue's actions.
    ASSERT_EQ(eleves->boutons_actions.size(), ressources::trouver(QStringLiteral("eleves"))->actions.size());
    for (const auto& [action, b] : eleves->boutons_actions) {
        EXPECT_EQ(b->text(), action->libelle);
        // A property that was never set gives an invalid QVariant. An action without a role must
        // therefore leave the property unset, not set it to an empty text.
        EXPECT_EQ(b->property("role").isValid(), !action->role.isEmpty()) << action->libelle.toStdString();
    }
    auto bulletins = banc.ecran(QStringLiteral("bulletins"));
    ASSERT_NE(bulletins->bouton_conseil, nullptr);
    EXPECT_EQ(bulletins->bouton_conseil->text(), QStringLiteral("Conseil de classe"));
    EXPECT_EQ(eleves->bouton_conseil, nullptr);
}

TEST(Construction, ordre_du_corps_et_tri_du_catalogue) {
    Banc banc;
    // Charts and a map; charts only; a map only; neither.
    EXPECT_EQ(ordre_du_corps(*banc.ecran(QStringLiteral("seances"))),
              (QStringList{QString(), QStringLiteral("RangeeGraphiques"), QStringLiteral("CarteGeo"),
                           QStringLiteral("TableRessource")}));
    EXPECT_EQ(ordre_du_corps(*banc.ecran(QStringLiteral("eleves"))),
              (QStringList{QString(), QStringLiteral("RangeeGraphiques"), QStringLiteral("TableRessource")}));
    // What the screen must draw from the catalogue's order: the sort key, without its sign, and
    // the direction.
    struct Cas {
        const char* ordre;
        const char* cle;
        bool descendant;
        bool carte;
    };
    // Of several fields the first alone gives the sort: "classe_nom,jour,heure_debut" sorts on
    // classe_nom, ascending. A leading dash means descending and is removed from the key. Two
    // dashes are removed as well and do not cancel out: "--date" gives "date", still descending.
    // An empty order gives an empty key, ascending.
    for (const Cas& c : {Cas{"classe_nom,jour,heure_debut", "classe_nom", false, true},
                         Cas{"-date_absence", "date_absence", true, false}, Cas{"--date", "date", true, false},
                         Cas{"", "", false, false}}) {
        ressources::Ressource r;
        r.nom = QStringLiteral("essai");
        r.titre = QStringLiteral("Essai");
        r.ordre = QString::fromUtf8(c.ordre);
        r.carte = c.carte;
        r.colonnes = {{QStringLiteral("nom"), QStringLiteral("Nom")}};
        // Both pointers are null, so building has to work without what they would give access to.
        // Declared after r, the screen is also destroyed before it.
        ressource::EcranRessource e(r, nullptr, nullptr);
        EXPECT_EQ(e.tri.first, QString::fromUtf8(c.cle)) << c.ordre;
        EXPECT_EQ(e.tri.second, c.descendant) << c.ordre;
        EXPECT_EQ(ordre_du_corps(e),
                  c.carte ? (QStringList{QString(), QStringLiteral("CarteGeo"), QStringLiteral("TableRessource")})
                          : (QStringList{QString(), QStringLiteral("TableRessource")}))
            << c.ordre;
        EXPECT_EQ(e.bouton_carte != nullptr, c.carte);
        // The map's widgets may be touched in this case alone: the button is null for an entry
        // without a map.
        if (c.carte) {
            EXPECT_TRUE(e.bouton_carte->isChecked());
            EXPECT_EQ(e.carte_positions->height(), 360);
        }
    }
}

TEST(Construction, le_tri_de_l_exemple_stable_et_renverse) {
    // One value of each kind the sort must place: a number, a number written as text, an empty
    // text, a none, plain texts and a boolean. The position in this list becomes the row's id, so
    // a sorted result reads as a list of positions.
    const std::vector<Json> valeurs_ = {Json(10), Json("9"), Json(""), Json(), Json("abc"), Json("Élan"), Json(true)};
    BancOuvert banc;
    std::vector<Json> classes;
    for (size_t i = 0; i < valeurs_.size(); ++i)
        classes.push_back(Json{{"id", std::to_string(i)}, {"nom", valeurs_[i]}, {"ecole", "E1"}});
    banc.poser(QStringLiteral("classes"), classes);
    auto* e = banc.ouvrir(QStringLiteral("classes"));
    ASSERT_NE(e, nullptr);
    // Sorts on the name, checks that the screen remembers the key and direction, then returns the
    // ids in the order of the rows shown. Each call reorders e->lignes, so the second call starts
    // from the rows as the first one left them.
    const auto trier = [&](bool descendant) {
        EXPECT_TRUE(essai_ressource::trier(*e, QStringLiteral("nom"), descendant));
        EXPECT_EQ(e->tri, (std::pair{QStringLiteral("nom"), descendant}));
        std::vector<int> ids;
        for (const Json& l : e->lignes) ids.push_back(valeurs::texte_de(l, "id").toInt());
        return ids;
    };
    // The order the screen opened on, of the empty text (2) and the none (3), which sort alike.
    std::vector<int> vides;
    // Must be read before the first sort, which overwrites this order. The size check that follows
    // protects the uses of vides[0] and vides[1].
    for (const Json& l : e->lignes)
        if (const int id = valeurs::texte_de(l, "id").toInt(); id == 2 || id == 3) vides.push_back(id);
    ASSERT_EQ(vides.size(), 2u);
    // 9, 10, true, abc, Élan, then "" and none in their previous order; reversed, they stay so.
    EXPECT_EQ(trier(false), (std::vector<int>{1, 0, 6, 4, 5, vides[0], vides[1]}));
    // Descending is not the ascending list read backwards. That would give vides[1] before
    // vides[0], whereas rows with equal keys must keep their order in both directions. The numbers
    // show the same rule of value: 9 comes before 10 when ascending, though "10" comes before "9"
    // as text.
    EXPECT_EQ(trier(true), (std::vector<int>{vides[0], vides[1], 5, 4, 6, 0, 1}));
    using ressource::_cle_de_tri;
    // Group 0 is for what reads as a number, group 1 for text, and the group is compared before
    // the content. A decimal comma does not make a number, so "12,5" sorts among the texts, while
    // spaces around "12.5" are ignored.
    EXPECT_EQ(_cle_de_tri(Json("12,5")).groupe, 1);
    EXPECT_EQ(_cle_de_tri(Json(" 12.5 ")).groupe, 0);
    EXPECT_EQ(_cle_de_tri(Json(" 12.5 ")).nombre, 12.5);
    // Common number parsers accept several of these, in whole or in part, but here they must stay
    // text. A NaN key would be the worst: it compares false with everything, which breaks the
    // consistent order a sort relies on.
    for (const char* t : {"nan", "inf", "-Infinity", "0x10", "1e", "."}) EXPECT_EQ(_cle_de_tri(Json(t)).groupe, 1) << t;
    EXPECT_EQ(_cle_de_tri(Json("-3e2")).nombre, -300.0);
    // The sort key and the displayed text of a boolean differ: false sorts as "0" but reads "non".
    // This is also why true stands ahead of "abc" in the ascending result above.
    EXPECT_EQ(_cle_de_tri(Json(false)).texte, QStringLiteral("0"));
    // Case and accent are folded in the key, so "Élan" is filed under e.
    EXPECT_EQ(_cle_de_tri(Json("Élan")).texte, QStringLiteral("elan"));
    // Zero and false are values and must be written out; a none alone gives an empty text here.
    EXPECT_EQ(ressource::_texte(Json(0)), QStringLiteral("0"));
    EXPECT_EQ(ressource::_texte(Json(false)), QStringLiteral("non"));
    EXPECT_EQ(ressource::_texte(Json()), QString());
}

TEST(Construction, la_vue_d_ensemble_se_souvient_et_n_ecrit_qu_au_changement) {
    Banc banc;
    const QString fichier = config::chemin(banc.dossier.chemin());
    // No configuration: the classes open folded, the payments unfolded; building writes nothing.
    auto classes = banc.ecran(QStringLiteral("classes"));
    ASSERT_NE(classes->bouton_graphique, nullptr);
    EXPECT_FALSE(classes->bouton_graphique->isChecked());
    EXPECT_TRUE(classes->carte_graphique->isHidden());
    auto encaissements = banc.ecran(QStringLiteral("encaissements"));
    EXPECT_TRUE(encaissements->bouton_graphique->isChecked());
    // Checked once both screens exist: setting the toggle to its starting state must not be taken
    // for a choice and saved.
    EXPECT_FALSE(QFile::exists(fichier));
    // Folding the payments once (a click on the overview's toggle) is remembered.
    encaissements->show();
    soutien::cliquer(encaissements->bouton_graphique);
    ASSERT_FALSE(encaissements->bouton_graphique->isChecked());
    ASSERT_TRUE(QFile::exists(fichier));
    EXPECT_EQ(config::charger(banc.dossier.chemin()).graphiques["encaissements"], false);
    // A second screen for the same entry must start from the saved choice, false, and not from the
    // unfolded default seen above.
    EXPECT_FALSE(banc.ecran(QStringLiteral("encaissements"))->bouton_graphique->isChecked());
    // Toggling back and forth writes each change; the same choice again writes nothing (the
    // file, replaced atomically at each write, keeps its inode).
    const auto inode = [&fichier] {
        // The replacement file exists beside the old one until it takes its place, so the two
        // cannot share an inode number. A freed number may be reused later, hence at most one
        // write between two readings. A file that cannot be read gives 0.
        struct stat etat {};
        return ::stat(fichier.toLocal8Bit().constData(), &etat) == 0 ? etat.st_ino : ino_t(0);
    };
    soutien::cliquer(encaissements->bouton_graphique);
    ASSERT_TRUE(encaissements->bouton_graphique->isChecked());
    EXPECT_EQ(config::charger(banc.dossier.chemin()).graphiques["encaissements"], true);
    const ino_t apres_le_second = inode();
    // Called directly because a click would flip the toggle, and so could not repeat the choice
    // already saved.
    ressource::_garder_la_vue_d_ensemble(QStringLiteral("encaissements"), true);
    EXPECT_EQ(inode(), apres_le_second);
    ressource::_garder_la_vue_d_ensemble(QStringLiteral("encaissements"), false);
    EXPECT_NE(inode(), apres_le_second);
    // A damaged map gives the defaults, and the next toggle replaces it.
    config::Configuration c;
    // An array where a map from entry name to boolean is expected.
    c.graphiques = Json::array({1});
    config::enregistrer(c, banc.dossier.chemin());
    // The last choice saved for the payments was false, so true can come from the default alone.
    EXPECT_TRUE(banc.ecran(QStringLiteral("encaissements"))->bouton_graphique->isChecked());
    ressource::_garder_la_vue_d_ensemble(QStringLiteral("classes"), true);
    // The whole map is compared: nothing of the array survives, and the payments are not written
    // back with their default.
    EXPECT_EQ(config::charger(banc.dossier.chemin()).graphiques, (Json{{"classes", true}}));
}

TEST(Droits, annee_close_liste_d_enfants_et_plusieurs_lignes) {
    BancOuvert banc;
    essai_ressource::deux_annees(banc);
    banc.poser(QStringLiteral("classes"),
               {Json{{"id", "c1"}, {"nom", "6e A"}, {"ecole", "E1"}, {"annee_scolaire", "a1"}}});
    banc.poser(QStringLiteral("parents"),
               {Json{{"id", "p1"}, {"nom", "Ndiaye"}, {"prenom", "Fatou"}, {"ecole", "E1"}}});
    espace::Espace& poste = banc.poste();
    ASSERT_TRUE(essai_ressource::regarder_l_annee(poste, QStringLiteral("2024-2025")));
    // Without a closed year in view, the checks on the child pages below would pass without
    // proving anything.
    ASSERT_TRUE(banc.hors_ligne->annee && banc.hors_ligne->annee->cloturee);
    const QString raison = QStringLiteral("Année 2024-2025 clôturée : lecture seule");
    // A parent's record as the server described it when last online, at the school viewed: its
    // « Ouvrir » menu lists his child's payments.
    ASSERT_EQ(banc.hors_ligne->ecole, QStringLiteral("E1"));
    // The record is stored for school E1, the one just checked as being viewed. The "_filtre"
    // inside "defauts" is what the child page must carry as its filtre_parent: here the pupil e1.
    banc.cache->poser(
        essai_ressource::RACINE, QStringLiteral("/parents/p1/"),
        Json{{"tete", {{"titre", "Fatou Ndiaye"}}},
             {"gestes", Json::array({Json{{"type", "ressource"},
                                          {"libelle", "Paiements d'Awa"},
                                          {"menu", "Ouvrir"},
                                          {"ressource", "encaissements"},
                                          {"dans_l_espace", true},
                                          {"defauts", {{"_filtre", {{"eleve", "e1"}}}, {"_titre", "Awa"}}}}})}},
        QStringLiteral("E1"));
    // The same lists as child pages show a whole history: not frozen. Each opened as a person
    // opens it: the row of its parent list double-clicked, then the entry of the record's
    // « Ouvrir » menu; left by Escape, the page then the record.
    const struct {
        const char* liste;
        const char* ligne;
        const char* entree;
        const char* enfant;
        // The filter the child list must receive. From a class it is the row's own id, c1; from a
        // parent it is the pupil named by the menu entry, e1, and not the parent p1.
        Json filtre;
    } enfants[] = {{"classes", "c1", "Absences", "absences", Json{{"classe", "c1"}}},
                   {"parents", "p1", "Paiements d'Awa", "encaissements", Json{{"eleve", "e1"}}}};
    for (const auto& c : enfants) {
        SCOPED_TRACE(c.enfant);
        auto* liste = banc.ouvrir(QString::fromUtf8(c.liste));
        ASSERT_NE(liste, nullptr);
        QWidget* fiche = soutien::ouvrir_la_ligne(poste, *liste, QString::fromUtf8(c.ligne));
        ASSERT_NE(fiche, nullptr);
        QPushButton* ouvrir = nullptr;
        // The label alone is not enough: the button sought is the one that also carries a menu.
        for (QPushButton* b : fiche->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Ouvrir") && b->menu()) ouvrir = b;
        ASSERT_NE(ouvrir, nullptr);
        ASSERT_TRUE(soutien::prendre_au_menu_du_bouton(ouvrir, QString::fromUtf8(c.entree)));
        // The page may appear some time after the menu choice. The assertion also protects the
        // next line, which uses the result of the cast directly.
        ASSERT_TRUE(soutien::attendre(
            [&] { return qobject_cast<ressource::PageDesEnfants*>(poste.ecran_courant()) != nullptr; }, 10000));
        ressource::EcranRessource* enfant = qobject_cast<ressource::PageDesEnfants*>(poste.ecran_courant())->ecran;
        ASSERT_EQ(enfant->ressource.nom, QString::fromUtf8(c.enfant));
        EXPECT_EQ(enfant->filtre_parent, c.filtre);
        soutien::attendre([&] { return !enfant->en_chargement(); }, 10000);
        EXPECT_FALSE(enfant->bouton_nouveau->isHidden());
        EXPECT_TRUE(enfant->bouton_nouveau->isEnabled());
        EXPECT_EQ(enfant->bouton_nouveau->toolTip(), enfant->bouton_nouveau->property("infobulle_nouveau").toString());
        EXPECT_TRUE(enfant->figee_par_l_annee().isEmpty());
        // Two presses are expected, one for the page and one for the record. The limit of three
        // keeps the loop from running forever if a page refuses to close, and the workspace is
        // made active again before the next press.
        for (int i = 0; i < 3 && poste.ecran_courant() != liste; ++i) {
            soutien::touche(Qt::Key_Escape, Qt::NoModifier, &poste);
            QApplication::setActiveWindow(&poste);
        }
        ASSERT_EQ(poste.ecran_courant(), liste);
    }
    for (const char* nom : {"absences", "encaissements"}) {
        auto* e = banc.ouvrir(QString::fromUtf8(nom));
        ASSERT_NE(e, nullptr) << nom;
        // "Nouveau" stays in view but disabled, so that its tooltip can give the reason; the other
        // write buttons disappear.
        EXPECT_FALSE(e->bouton_nouveau->isHidden()) << nom;
        EXPECT_FALSE(e->bouton_nouveau->isEnabled()) << nom;
        EXPECT_EQ(e->bouton_nouveau->toolTip(), raison) << nom;
        EXPECT_TRUE(e->bouton_modifier->isHidden()) << nom;
        EXPECT_TRUE(e->bouton_supprimer->isHidden()) << nom;
        if (e->bouton_importer) {
            EXPECT_TRUE(e->bouton_importer->isHidden()) << nom;
        }
        for (const auto& [action, b] : e->boutons_actions) EXPECT_TRUE(b->isHidden()) << nom;
    }
    // Another year: the tooltip comes back.
    ASSERT_TRUE(essai_ressource::regarder_l_annee(poste, QStringLiteral("2025-2026")));
    // The loop above ended on the payments, so that is the screen expected here. It is asked of
    // the workspace again and its name checked before its buttons are read.
    auto* paiements = qobject_cast<ressource::EcranRessource*>(poste.ecran_courant());
    ASSERT_NE(paiements, nullptr);
    ASSERT_EQ(paiements->ressource.nom, QStringLiteral("encaissements"));
    EXPECT_TRUE(paiements->bouton_nouveau->isEnabled());
    EXPECT_EQ(paiements->bouton_nouveau->toolTip(),
              paiements->bouton_nouveau->property("infobulle_nouveau").toString());
    // An open year gives back no more than the catalogue allows: the delete button returns only
    // for an entry that permits deletion.
    EXPECT_EQ(paiements->bouton_supprimer->isHidden(), !paiements->ressource.suppression);

    // Three chosen rows: "Supprimer (3)", the one-row buttons disabled, list actions plain.
    BancOuvert autre;
    autre.eleves(6, 10);
    auto* eleves = autre.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(eleves, nullptr);
    EXPECT_FALSE(eleves->bouton_supprimer->isEnabled());
    // visualRect() answers in viewport coordinates, which is why the clicks are sent to the
    // viewport and not to the table.
    const auto cellule = [&](int r) {
        return eleves->tableau->visualRect(eleves->tableau->model()->index(r, 1)).center();
    };
    QTest::mouseClick(eleves->tableau->viewport(), Qt::LeftButton, Qt::NoModifier, cellule(4));
    for (int r : {0, 2})
        QTest::mouseClick(eleves->tableau->viewport(), Qt::LeftButton, Qt::ControlModifier, cellule(r));
    // The rows were clicked in the order 4, 0, 2, but the choice is listed in row order. The
    // current row is the first of that list, e00000, not the first one clicked.
    EXPECT_EQ(eleves->courants,
              (QStringList{QStringLiteral("e00000"), QStringLiteral("e00002"), QStringLiteral("e00004")}));
    EXPECT_EQ(eleves->courant, QStringLiteral("e00000"));
    EXPECT_EQ(eleves->bouton_supprimer->text(), QStringLiteral("Supprimer (3)"));
    EXPECT_TRUE(eleves->bouton_supprimer->isEnabled());
    EXPECT_FALSE(eleves->bouton_modifier->isEnabled());
    EXPECT_FALSE(eleves->bouton_pdf->isEnabled());
    // An action on the whole list does not depend on the choice and keeps its plain label; the
    // others announce how many rows they will act on.
    for (const auto& [action, b] : eleves->boutons_actions)
        EXPECT_EQ(b->text(), action->sur_la_liste() ? action->libelle : action->libelle + QStringLiteral(" (3)"));
    // One row clicked; an identifier the screen does not show clears the choice.
    ASSERT_TRUE(essai_ressource::cliquer_la_ligne(*eleves, QStringLiteral("e00003")));
    EXPECT_EQ(eleves->courants, QStringList{QStringLiteral("e00003")});
    EXPECT_EQ(eleves->bouton_supprimer->text(), QStringLiteral("Supprimer"));
    EXPECT_TRUE(eleves->bouton_modifier->isEnabled());
    ASSERT_NE(eleves->ligne_courante(), nullptr);
    EXPECT_EQ((*eleves->ligne_courante())["nom"], "Nom00003");
    // The row the screen itself chooses after a write, which may be gone: no click names it.
    eleves->selectionner(QStringLiteral("absent"));
    // After an unknown identifier both views of the choice must agree: an empty id and a null row.
    // Callers of ligne_courante() have to expect that null.
    EXPECT_TRUE(eleves->courant.isEmpty());
    EXPECT_EQ(eleves->ligne_courante(), nullptr);
}

TEST(Droits, regles_du_catalogue_selon_la_personne) {
    struct Cas {
        QStringList droits;
        bool nouveau, modifier, supprimer, ouvrir_un_compte;
    };
    for (const Cas& c : {Cas{{QStringLiteral("familles")}, false, false, false, true},
                         Cas{{QStringLiteral("scolarite")}, true, true, true, false},
                         Cas{{QStringLiteral("compta_saisie")}, false, false, false, false}}) {
        BancOuvert banc;
        banc.eleves(3, 10);
        // The rights are replaced before the screen is opened, so that it is opened by a person
        // who already holds exactly these.
        banc.profil["droits_effectifs"] = Json::array();
        for (const QString& d : c.droits) banc.profil["droits_effectifs"].push_back(d.toStdString());
        auto* e = banc.ouvrir(QStringLiteral("eleves"));
        const QString qui = c.droits.join(QLatin1Char(','));
        ASSERT_NE(e, nullptr) << qui.toStdString();
        EXPECT_EQ(!e->bouton_nouveau->isHidden(), c.nouveau) << qui.toStdString();
        EXPECT_EQ(!e->bouton_modifier->isHidden(), c.modifier) << qui.toStdString();
        EXPECT_EQ(!e->bouton_supprimer->isHidden(), c.supprimer) << qui.toStdString();
        // Stays false if the action is missing as well as if its button is hidden, so the case
        // that expects it fails either way.
        bool vu = false;
        for (const auto& [action, b] : e->boutons_actions)
            if (action->libelle == QStringLiteral("Ouvrir un compte")) vu = !b->isHidden();
        EXPECT_EQ(vu, c.ouvrir_un_compte) << qui.toStdString();
    }
    // Per pupil: only "Nouveau" and the pupil's record, enabled with exactly one pupil chosen.
    BancOuvert banc;
    banc.eleves(30, 40);
    std::vector<Json> lignes;
    // Pupil i gets i % 3 + 1 rows, which makes 9 × (1 + 2 + 3) = 54 rows for 27 pupils. The screen
    // must gather them into 27 lines; the three remaining pupils have no absence and do not
    // appear.
    for (int i = 0; i < 27; ++i)
        for (int k = 0; k <= i % 3; ++k)
            lignes.push_back(Json{{"id", "a" + std::to_string(i) + "-" + std::to_string(k)},
                                  {"eleve", "e" + QString::number(i).rightJustified(5, QLatin1Char('0')).toStdString()},
                                  {"type_absence", k == 2 ? "retard" : "absence"},
                                  {"heures", 2},
                                  {"ecole", "E1"}});
    banc.poser(QStringLiteral("absences"), lignes);
    auto* absences = banc.ouvrir(QStringLiteral("absences"));
    ASSERT_NE(absences, nullptr);
    ASSERT_EQ(absences->toutes.size(), 27u);
    EXPECT_EQ(absences->lignes.size(), 27u);
    EXPECT_EQ(essai_ressource::sous_titre(*absences), QStringLiteral("27 élèves"));
    EXPECT_FALSE(absences->bouton_fiche_eleve->isHidden());
    EXPECT_FALSE(absences->bouton_fiche_eleve->isEnabled());
    EXPECT_TRUE(absences->bouton_modifier->isHidden());
    EXPECT_TRUE(absences->bouton_supprimer->isHidden());
    EXPECT_FALSE(absences->bouton_nouveau->isHidden());
    // A line stands for a pupil here, so it is found by the pupil's id and not by that of an
    // absence such as "a1-0".
    ASSERT_TRUE(essai_ressource::cliquer_la_ligne(*absences, QStringLiteral("e00001")));
    EXPECT_TRUE(absences->bouton_fiche_eleve->isEnabled());
    // The most absent first, then by name; the pupil's name comes from the pupils' list.
    EXPECT_EQ(absences->toutes[0]["id"], "e00002");
    EXPECT_EQ(absences->toutes[0]["eleve_nom"], "Awa Nom00002");
    EXPECT_EQ(absences->toutes[0]["retards"], 1);
    // Pupil 2 has three rows of 2 hours, the third being a late arrival. That one counts under
    // "retards" and adds no hours: 2 + 2 = 4, not 6.
    EXPECT_EQ(absences->toutes[0]["heures"], 4);
    essai_ressource::chercher(*absences, QStringLiteral("nom0000"));
    // The search ignores case and matches part of the name: "nom0000" finds Nom00000 to Nom00009,
    // ten of the 27.
    EXPECT_EQ(essai_ressource::sous_titre(*absences), QStringLiteral("10 élèves sur 27"));
}

// A new drawing chooses no row, and the selection state follows.
TEST(Droits, un_nouveau_dessin_ne_choisit_rien) {
    BancOuvert banc;
    banc.eleves(5, 10);
    auto* e = banc.ouvrir(QStringLiteral("eleves"));
    ASSERT_NE(e, nullptr);
    // A row has to be chosen, and its button enabled, before the refresh; otherwise the empty
    // state checked afterwards would prove nothing.
    ASSERT_TRUE(essai_ressource::cliquer_la_ligne(*e, QStringLiteral("e00002")));
    ASSERT_EQ(e->courant, QStringLiteral("e00002"));
    EXPECT_TRUE(e->bouton_modifier->isEnabled());
    essai_ressource::actualiser(*e);
    EXPECT_TRUE(e->courant.isEmpty());
    EXPECT_TRUE(e->courants.isEmpty());
    // The table's own selection is checked besides the screen's ids: a highlighted row with no
    // current id, or the reverse, would leave the buttons at odds with what is seen.
    EXPECT_TRUE(e->tableau->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(e->bouton_modifier->isEnabled());
}
