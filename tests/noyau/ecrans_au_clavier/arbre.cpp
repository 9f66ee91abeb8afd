// The screens' tests of this tree do what a person does: every folder of tests/ui that tests a
// screen sends key or mouse events and calls no loader, handler or setter where the workspace or
// a person would act. The lists below say which folders hold no screen, which are still to
// convert, and which direct settings stay because no person can make them.
#include "noyau/ecrans_au_clavier/controle.h"
#include "socle/litteral.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Checks the sources of the screen tests against a written set of rules and fails with the list of
// findings. regles() builds those rules from three collections: direct calls that may stay,
// folders without a screen, and folders still to convert, each entry carrying its reason in
// French. The test hands them to clavier::fautes() with the sources, prints the gestures and
// direct settings counted under each key, then requires the findings to be empty. Nothing is kept
// between runs, so changing what the check accepts means editing the lists here.
clavier::Regles regles() {
    using litteral::u;
    // The using-declaration above holds inside this function, so u and litteral::u below are the
    // same function. The permissions are assigned as one list, which replaces whatever permis
    // held: an entry added before that assignment would be lost. An entry names a file, a folder
    // or "*", then the call, then the reason; where the closing number is left out, the field
    // takes its type's default. The list may repeat a file and call, as notes/ecran.cpp does with
    // relire() for two different reasons. A call written with " =" after it is listed as an
    // assignment.
    clavier::Regles r;
    // The direct settings that stay, because no person can make them from the screen.
    r.permis = {
        {QStringLiteral("*"), QStringLiteral("arreter()"),
         u("l'instance de démonstration arrêtée : une panne du réseau, que personne ne provoque depuis l'écran")},
        {QStringLiteral("palette/espace.cpp"), QStringLiteral("_annees_proposees() ="),
         u("la réponse du serveur : les années scolaires que l'instance propose")},
        {QStringLiteral("kit_cadre/barre_rail.cpp"), QStringLiteral("choisir()"),
         u("le rail marqué par le programme, qui doit se taire : ce que ce cas vérifie, aucun clic ne le fait")},
        {QStringLiteral("kit_cadre/barre_rail.cpp"), QStringLiteral("setText()"),
         u("le visage d'un outil du rail, que seul le programme qui le bâtit pose")},
        {QStringLiteral("kit_cadre/cadre.cpp"), QStringLiteral("setText()"),
         u("le texte d'une étiquette, que seul le programme pose")},
        {QStringLiteral("kit_cadre/menu.cpp"), QStringLiteral("Q_EMIT"),
         u("le signal d'une entrée porteur d'un argument, qu'aucun clic n'envoie : ce que ce cas vérifie")},
        // The base of the screens: the loading contract the workspace calls, on a test screen.
        {QStringLiteral("espace/ecran.cpp"), QStringLiteral("charger()"),
         u("le contrat de chargement de la base des écrans, que l'espace appelle : ce que ce fichier vérifie")},
        {QStringLiteral("espace/ecran.cpp"), QStringLiteral("recharger()"),
         u("le contrat de chargement de la base des écrans, que l'espace appelle : ce que ce fichier vérifie")},
        {QStringLiteral("espace/registre.cpp"), QStringLiteral("charger()"),
         u("le chargement d'un écran « à venir » hors de tout espace, tel que l'espace l'appelle")},
        {QStringLiteral("espace/volet.cpp"), QStringLiteral("choisir()"),
         u("le volet marqué par l'espace à l'ouverture d'un écran : ce que ce cas vérifie, aucun clic ne le fait")},
        {QStringLiteral("espace/chemin.cpp"), QStringLiteral("_dessiner_le_fil()"),
         u("un historique posé par l'essai, dessiné comme l'espace le dessine après chaque pas")},
        {QStringLiteral("cadres/page.cpp"), QStringLiteral("accept()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle, une seule fois : ce contrat est ce que ce "
           "fichier vérifie")},
        {QStringLiteral("cadres/page.cpp"), QStringLiteral("reject()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle, une seule fois : ce contrat est ce que ce "
           "fichier vérifie")},
        {QStringLiteral("cadres/photo.cpp"), QStringLiteral("charger()"),
         u("le refus qu'un fichier illisible lève, avant que le clic ne le change en phrase"), 1},
        {QStringLiteral("cadres/selecteur.cpp"), QStringLiteral("setCurrentIndex()"),
         u("un sélecteur sans choix, comme le programme le pose : aucune personne ne retire un choix"), 1},
        {QStringLiteral("navigation/construction.cpp"), QStringLiteral("Q_EMIT"),
         u("le signal d'un écran vers l'espace et une panne du réseau : le branchement est ce que ce cas vérifie"), 2},
        {QStringLiteral("navigation/construction.cpp"), QStringLiteral("ouvrir_ressource()"),
         u("le signal d'un écran vers l'espace : le branchement est ce que ce cas vérifie"), 1},
        {QStringLiteral("navigation/construction.cpp"), QStringLiteral("reseau()"),
         u("une panne du réseau dite par un écran"), 1},
        {QStringLiteral("navigation/recherche.cpp"), QStringLiteral("_pourquoi_pas()"),
         u("une lecture : la phrase qui dit pourquoi un nom ne s'ouvre pas"), 2},
        {QStringLiteral("navigation"), QStringLiteral("_visibles()"),
         u("une lecture : les entrées que le rail et le volet montrent à cette école")},
        {QStringLiteral("navigation/historique.cpp"), QStringLiteral("aller_au_rang()"),
         u("les bornes de l'historique, qu'aucun maillon ni flèche n'offre"), 3},
        {QStringLiteral("navigation/historique.cpp"), QStringLiteral("sur_groupe()"),
         u("une clé de groupe inconnue, qu'aucun bouton du rail ne porte"), 1},
        {QStringLiteral("navigation/historique.cpp"), QStringLiteral("accept()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle, après son enregistrement")},
        {QStringLiteral("navigation/historique.cpp"), QStringLiteral("reject()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle")},
        {QStringLiteral("navigation/recherche.cpp"), QStringLiteral("reject()"),
         u("la fin d'une page telle que l'écran qui l'ouvre l'appelle")},
        {QStringLiteral("saisie_notes/grille.cpp"), QStringLiteral("charger()"),
         u("reste à passer par l'espace : la grille sur une file d'attente à elle, qu'un espace synchroniserait à côté "
           "de l'essai ; chargée comme l'espace la charge"),
         1},
        {QStringLiteral("saisie_notes/touches.cpp"), QStringLiteral("_modifiable()"),
         u("une lecture : la grille ouverte est-elle modifiable"), 1},
        {QStringLiteral("petits_ecrans/cartes_kit.cpp"), QStringLiteral("setText()"),
         u("le chiffre d'une carte, que seul l'écran qui la remplit écrit : ce que ce cas vérifie")},
        {QStringLiteral("petits_ecrans/cartes_ecrans.cpp"), QStringLiteral("reject()"),
         u("la fiche fermée à la fin de l'essai, comme l'écran qui l'a ouverte la ferme"), 1},
        {QStringLiteral("petits_ecrans/base_hauteur.cpp"), QStringLiteral("reject()"),
         u("la page fermée à la fin de l'essai, comme l'écran qui l'a ouverte la ferme"), 1},
        {QStringLiteral("petits_ecrans/base_images.cpp"), QStringLiteral("reject()"),
         u("la fiche fermée après sa photo, comme l'écran qui l'a ouverte la ferme"), 1},
        {QStringLiteral("petits_ecrans/base_marche.cpp"), QStringLiteral("entrer()"),
         u("la connexion du compte et son premier code, la mise en place de la marche et non ce qu'elle parcourt"), 2},
        {QStringLiteral("grande_ecole_suite/emploi_semaines.cpp"), QStringLiteral("charger()"),
         u("l'écran chargé comme l'espace le charge, sans synchronisation à côté : ce cas compte les semaines que "
           "l'écran déplie"),
         2},
        {QStringLiteral("grande_ecole_suite/poste_recherche.cpp"), QStringLiteral("charger()"),
         u("l'écran chargé comme l'espace le charge, sans synchronisation à côté : ce cas compte ses dessins"), 1},
        {QStringLiteral("appel/appel.cpp"), QStringLiteral("charger()"),
         u("un serveur à nous, qui répond ce que l'instance ne répond pas (un refus, une clôture sans appel, une "
           "année close) : aucun espace ne s'ouvre sur lui, l'écran chargé comme l'espace le charge"),
         4},
        {QStringLiteral("appel/appel.cpp"), QStringLiteral("_jour_lisible()"),
         u("une lecture : le jour tel que l'écran l'écrit"), 1},
        {QStringLiteral("notes/ecran.cpp"), QStringLiteral("relire()"),
         u("une classe sans matière, qu'aucune classe de l'instance n'est : les panneaux relus comme le trio les relit "
           "alors"),
         2},
        {QStringLiteral("notes/ecran.cpp"), QStringLiteral("relire()"),
         u("une matière qu'aucun choix n'offre (pas la sienne, jamais lue) : le refus du serveur et le vide hors "
           "ligne, relus comme le trio les relit"),
         2},
        {QStringLiteral("creneaux/apercu.cpp"), QStringLiteral("_hauteur()"),
         u("une lecture : la hauteur que la carte des créneaux se donne pour ses heures")},
        {QStringLiteral("creneaux/apercu.cpp"), QStringLiteral("_y()"),
         u("une lecture : la hauteur où la carte place une heure")},
        {QStringLiteral("creneaux/formulaire.cpp"), QStringLiteral("setCurrentIndex()"),
         u("un jour vide, comme le programme le laisse : aucune personne ne vide la liste des jours"), 1},
        {QStringLiteral("creneaux/formulaire.cpp"), QStringLiteral("_creneaux_de_l_ecole()"),
         u("une lecture : les créneaux que le formulaire compare, sans miroir"), 1},
        {QStringLiteral("creneaux/formulaire.cpp"), QStringLiteral("_nom()"),
         u("une lecture : le nom qu'il lit d'une ligne, sans miroir"), 1},
        // The agenda drawn into a recorder and its geometry read: what it traces, no gesture.
        {QStringLiteral("agenda"), QStringLiteral("_peindre_grille()"),
         u("un dessin dans un enregistreur : ce que l'agenda trace, lu trait par trait")},
        {QStringLiteral("agenda"), QStringLiteral("_peindre_bloc()"),
         u("un dessin dans un enregistreur : ce qu'un bloc trace, lu trait par trait")},
        {QStringLiteral("agenda"), QStringLiteral("_y()"), u("une lecture : la hauteur où l'agenda place une heure")},
        {QStringLiteral("agenda"), QStringLiteral("_police()"), u("une lecture : la police d'un texte de l'agenda")},
        {QStringLiteral("agenda"), QStringLiteral("_titre_de()"), u("une lecture : le titre qu'un bloc écrit")},
        {QStringLiteral("agenda"), QStringLiteral("_jours_montres()"),
         u("une lecture : les jours que l'agenda montre")},
        {QStringLiteral("agenda"), QStringLiteral("_du_jour()"), u("une lecture : les cours qu'il tient pour un jour")},
        {QStringLiteral("agenda_suite/mois.cpp"), QStringLiteral("_peindre_mois()"),
         u("un dessin dans un enregistreur : ce que le mois trace, lu trait par trait"), 1},
        {QStringLiteral("emploi_ecran_suite/ics.cpp"), QStringLiteral("_fuseau()"),
         u("une lecture : le fuseau que l'export retient de la réponse gardée"), 2},
        {QStringLiteral("emploi_ecran_suite/pdf.cpp"), QStringLiteral("_qui_regarde()"),
         u("une lecture : ce que la vue regarde, tel que le titre l'écrit"), 1},
        {QStringLiteral("emploi_ecran_suite/pdf.cpp"), QStringLiteral("_filtre() ="),
         u("une classe que le serveur ne connaît pas, qu'aucun choix n'offre : son refus, puis la vue remise"), 2},
        {QStringLiteral("emploi_ecran_suite/legende.cpp"), QStringLiteral("_choisir_la_classe()"),
         u("une clé qu'aucun lien de la légende ne porte : ce que ce cas vérifie, aucun clic ne la donne"), 1},
        {QStringLiteral("changement/page.cpp"), QStringLiteral("_grille()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/page.cpp"), QStringLiteral("_motif()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/page.cpp"), QStringLiteral("_date()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/page.cpp"), QStringLiteral("_heure()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/page.cpp"), QStringLiteral("_salle()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 1},
        {QStringLiteral("changement/page.cpp"), QStringLiteral("_choix_matiere()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 2},
        {QStringLiteral("changement/page.cpp"), QStringLiteral("_choix_enseignant()"),
         u("les usines des champs de la page, essayées hors de tout panneau : ce que ce cas vérifie"), 2},
        {QStringLiteral("changement/page.cpp"), QStringLiteral("_matieres()"),
         u("une lecture : les matières que la page propose"), 2},
        {QStringLiteral("changement/ecriture.cpp"), QStringLiteral("_libelles()"),
         u("une lecture : les libellés que l'écriture ajoute à une ligne du miroir"), 2},
        {QStringLiteral("changement/entrees.cpp"), QStringLiteral("_lire_valeur()"),
         u("une lecture : la valeur qu'un champ du formulaire des créneaux montre"), 1},
        {QStringLiteral("changement_suite/panneaux.cpp"), QStringLiteral("setCurrentRow()"),
         u("un remplaçant grisé fait courant par le programme : ce que ce cas vérifie, aucun clic ne le prend"), 1},
        {QStringLiteral("changement_suite"), QStringLiteral("_autre_de_l_echange()"),
         u("une lecture : le cours que la page retient pour l'échange")},
        {QStringLiteral("changement_suite/panneaux.cpp"), QStringLiteral("_semaine()"),
         u("une lecture : les cours de la semaine que la page propose à l'échange"), 1},
        {QStringLiteral("changement_suite/enregistrement.cpp"), QStringLiteral("_peindre_grille()"),
         u("un dessin dans un enregistreur : ce que l'agenda trace, lu trait par trait"), 1},
        // Still by hand, and said so: the school a person picks in the workspace's chooser, which
        // needs the whole workspace open in the window.
        {QStringLiteral("fenetre/fenetre.cpp"), QStringLiteral("_retenir_le_regard()"),
         u("à convertir : le regard retenu, que l'on pose au choix d'école d'un espace ouvert dans la fenêtre")},
    };
    // Folders that hold no screen: kit units, writers, drawings, arithmetic.
    r.pas_des_ecrans[QStringLiteral("carte_tuiles")] =
        litteral::u("l'arithmétique des tuiles des fonds de carte, sans écran");
    // The folders of this map are keyed by name, and assigning through the brackets keeps one
    // reason for a key: writing the same folder twice would replace the first reason silently.
    // None of the keys here appears again among the folders to convert, and no permission above
    // names one of them. Keep it so when adding a folder, or two lists would say different things
    // about it.
    r.pas_des_ecrans[QStringLiteral("documentation")] =
        litteral::u("les documents du dépôt et leurs liens, sans écran");
    // "documents" and "documents_suite" are separate keys: this one is declared without a screen,
    // while the other is among the folders to convert. A folder named after another with a suffix
    // needs its own entry.
    r.pas_des_ecrans[QStringLiteral("documents")] = litteral::u("le dessin de la carte d'élève, sans écran à manier");
    r.pas_des_ecrans[QStringLiteral("export")] =
        litteral::u("les écrivains de classeurs relus par des lecteurs indépendants, sans écran");
    // As with the documents, the key covers the exports read back without a screen, and
    // "export_fidele_suite" stands in the list to convert with 16 gestures and 3 direct calls.
    // Moving one entry does not move the other.
    r.pas_des_ecrans[QStringLiteral("export_fidele")] =
        litteral::u("les neuf formes d'export d'un tableau relues, sans écran");
    r.pas_des_ecrans[QStringLiteral("formules")] = litteral::u("le dessin des formules, sans écran");
    r.pas_des_ecrans[QStringLiteral("journal")] =
        litteral::u("l'attente du réseau et l'entrée du programme, sans écran");
    // "kit" holds images of the widgets and is declared without a screen, but "kit_cadre" is not:
    // its files appear above with permissions for single calls. A permission excuses a named call,
    // whereas an entry here speaks for a whole folder.
    r.pas_des_ecrans[QStringLiteral("kit")] = litteral::u("les images des widgets du kit, sans écran");
    r.pas_des_ecrans[QStringLiteral("occupation")] =
        litteral::u("l'attente du réseau et les colonnes et cartes du kit, sans écran");
    r.pas_des_ecrans[QStringLiteral("rendu")] = litteral::u("le dessin des blocs d'une feuille, sans écran");
    r.pas_des_ecrans[QStringLiteral("tableau")] =
        litteral::u("l'arithmétique de l'ajustement des colonnes, sans écran");
    r.pas_des_ecrans[QStringLiteral("theme")] =
        litteral::u("le thème appliqué à l'application et ses images, sans écran");
    // Still to convert: their tests still do by hand what a person does by keys and clicks. A
    // folder leaves this list once converted, and the check then keeps it so.
    // Partly converted: what is left said.
    r.a_convertir[QStringLiteral("encaissements")] =
        u("les lignes choisies d'un clic ; les écrans restent chargés hors de l'espace (charger()) et la recherche "
          "posée (setText())");
    // This is the one folder that has both an entry here and permissions above. The two say
    // different things: the permissions list calls with a reason to stay, such as the bounds of
    // the history that no link or arrow offers, while this text names what remains to be replaced
    // by gestures. Once those calls are gone, this entry goes and the permissions keep their own
    // reasons.
    r.a_convertir[QStringLiteral("navigation")] = u(
        "les demandes d'ouverture des écrans appelées à la main (_ouvrir_ressource_avec, _ouvrir_la_liste) et l'école "
        "regardée posée à la main (_regrouper_le_volet)");
    // From here the keys run in alphabetical order, which makes a repeated folder easy to see;
    // "encaissements" and "navigation" stand apart above, so look there too before adding one. The
    // figures in these texts are typed by hand and nothing in this function computes them. The
    // current counts are those the test prints, so compare with that output before relying on a
    // figure. Two permissions above, for fenetre/fenetre.cpp and saisie_notes/grille.cpp, also
    // describe work that remains, so this map is not the whole list of it.
    r.a_convertir[QStringLiteral("accueil")] =
        litteral::u("aucun geste, 30 appels directs (charger(), recharger(), _remplir()…)");
    // Q_EMIT counts as a direct call because it raises the signal from the test itself. What is
    // connected to the signal runs, but nothing shows that a key or a click on the widget would
    // have sent it.
    r.a_convertir[QStringLiteral("actions")] =
        litteral::u("aucun geste, 16 appels directs (Q_EMIT, reject(), charger()…)");
    r.a_convertir[QStringLiteral("administration")] =
        litteral::u("5 gestes, 16 appels directs (charger(), recharger()…)");
    // The largest number of direct calls written in this list, 54, with no gesture at all, so
    // converting this folder means writing its input from nothing. At the other end, "parcours"
    // has 86 gestures and 3 direct calls left.
    r.a_convertir[QStringLiteral("apercu")] =
        litteral::u("aucun geste, 54 appels directs (charger(), setText(), setChecked()…)");
    r.a_convertir[QStringLiteral("bureau_usage_suite")] = litteral::u("14 gestes, 6 appels directs (reject()…)");
    r.a_convertir[QStringLiteral("carte_ecran")] =
        litteral::u("37 gestes, 9 appels directs (_pixmap(), _point_sous(), charger()…)");
    r.a_convertir[QStringLiteral("chiffres")] =
        litteral::u("4 gestes, 22 appels directs (montrer(), charger(), _identifiant_du_rang()…)");
    // trigger() on a Qt action runs it without opening the menu or pressing the shortcut that
    // leads to it, so a test written that way says nothing about whether a person can reach the
    // command.
    r.a_convertir[QStringLiteral("commandes")] =
        litteral::u("aucun geste, 21 appels directs (reject(), Q_EMIT, trigger()…)");
    // click() is counted among the direct calls in spite of its name. Qt's click() on a button is
    // a function call that sends no mouse event: it works even on a button that is hidden or
    // covered, where a person would find nothing to press. That is how a folder can have click()
    // in its text and still "aucun geste".
    r.a_convertir[QStringLiteral("compte")] =
        litteral::u("aucun geste, 49 appels directs (click(), _verrouiller(), setText()…)");
    r.a_convertir[QStringLiteral("direction")] =
        litteral::u("1 gestes, 14 appels directs (charger(), _peut(), _identifiant_du_rang()…)");
    r.a_convertir[QStringLiteral("documents_suite")] = litteral::u("19 gestes, 1 appels directs (charger()…)");
    r.a_convertir[QStringLiteral("donnees_justes")] =
        litteral::u("15 gestes, 6 appels directs (arreter(), reject(), trigger()…)");
    r.a_convertir[QStringLiteral("editeur_modele")] =
        litteral::u("78 gestes, 11 appels directs (reject(), _vignettes(), enregistrer()…)");
    r.a_convertir[QStringLiteral("enregistrement")] =
        litteral::u("aucun geste, 47 appels directs (_enregistrer(), selectionner(), Q_EMIT…)");
    r.a_convertir[QStringLiteral("enseignant_usage_suite")] =
        litteral::u("27 gestes, 5 appels directs (arreter(), _jours_montres()…)");
    r.a_convertir[QStringLiteral("equipe_pedagogique")] =
        litteral::u("20 gestes, 28 appels directs (montrer(), enregistrer(), recharger()…)");
    r.a_convertir[QStringLiteral("export_fidele_suite")] =
        litteral::u("16 gestes, 3 appels directs (charger(), trigger()…)");
    r.a_convertir[QStringLiteral("fiabilite_suite")] = litteral::u("4 gestes, 1 appels directs (charger()…)");
    r.a_convertir[QStringLiteral("fiche_classe")] =
        litteral::u("10 gestes, 13 appels directs (reject(), charger(), arreter()…)");
    r.a_convertir[QStringLiteral("fiche_decrite")] =
        litteral::u("11 gestes, 24 appels directs (charger(), reject(), trigger()…)");
    r.a_convertir[QStringLiteral("fiche_eleve")] =
        litteral::u("10 gestes, 25 appels directs (charger(), arreter(), trigger()…)");
    r.a_convertir[QStringLiteral("fiche_onglets")] =
        litteral::u("10 gestes, 6 appels directs (charger(), reject(), trigger()…)");
    // charger() is the loading that the workspace asks of a screen. A test that calls it stands in
    // for the workspace, so converting such a folder means opening the screen through the
    // workspace, not merely replacing a call by a click.
    r.a_convertir[QStringLiteral("finances")] = litteral::u("1 gestes, 8 appels directs (charger()…)");
    r.a_convertir[QStringLiteral("flux_appareils")] =
        litteral::u("5 gestes, 14 appels directs (charger(), recharger(), arreter()…)");
    r.a_convertir[QStringLiteral("fond")] =
        litteral::u("aucun geste, 51 appels directs (_sur_reseau(), synchroniser_maintenant(), _sur_fin_synchro()…)");
    // setText() puts the whole text in place at once. On a Qt line edit it emits textChanged but
    // not textEdited, and no key event passes through the field, so code that listens for typing
    // is not exercised until real keys are sent.
    r.a_convertir[QStringLiteral("formulaire")] =
        litteral::u("aucun geste, 51 appels directs (_lire_valeur(), setText(), valider()…)");
    // On a Qt combo box, setCurrentIndex() emits currentIndexChanged but not activated, which is
    // kept for a choice made by the user. A screen that listens to activated would not react to
    // the direct call, so the two ways of choosing can give different results.
    r.a_convertir[QStringLiteral("gestes")] =
        litteral::u("aucun geste, 16 appels directs (trigger(), setText(), setCurrentIndex()…)");
    // This key is the folder of screen tests under tests/ui, not the ledger arithmetic tested in
    // tests/noyau/compta, which has no part in this list.
    r.a_convertir[QStringLiteral("grand_livre")] =
        litteral::u("aucun geste, 43 appels directs (charger(), exporter(), setText()…)");
    // The text follows the pattern of its neighbours even for a single call: one direct call, one
    // name, and the dots add nothing here. Elsewhere the names in brackets are a sample, as with
    // "accueil", where three names stand for 30 calls.
    r.a_convertir[QStringLiteral("grande_ecole")] = litteral::u("aucun geste, 1 appels directs (connexion()…)");
    r.a_convertir[QStringLiteral("graphiques")] =
        litteral::u("4 gestes, 13 appels directs (enregistrer_image(), trigger(), Q_EMIT…)");
    r.a_convertir[QStringLiteral("graphiques_genres")] =
        litteral::u("7 gestes, 5 appels directs (_graphes(), montrer(), charger()…)");
    // selectRow() on a Qt table changes the selection without a mouse press, so the table's
    // clicked signal is not sent. A test that relies on it covers what follows a selection, not
    // the click that makes it.
    r.a_convertir[QStringLiteral("impayes")] =
        litteral::u("aucun geste, 26 appels directs (charger(), selectRow(), recharger()…)");
    r.a_convertir[QStringLiteral("import_execution")] =
        litteral::u("39 gestes, 6 appels directs (reject(), setCurrentIndex(), charger()…)");
    r.a_convertir[QStringLiteral("import_suite")] = litteral::u("12 gestes, 9 appels directs (choisir(), reject()…)");
    r.a_convertir[QStringLiteral("imprimes_demo")] = litteral::u("2 gestes, 4 appels directs (reject(), trigger()…)");
    r.a_convertir[QStringLiteral("instance_robuste")] =
        litteral::u("aucun geste, 7 appels directs (setText(), entrer()…)");
    r.a_convertir[QStringLiteral("listes")] =
        litteral::u("aucun geste, 24 appels directs (charger(), setText(), recharger()…)");
    r.a_convertir[QStringLiteral("masse_salariale")] =
        litteral::u("13 gestes, 8 appels directs (choisir(), _menu_de_l_apercu(), charger()…)");
    r.a_convertir[QStringLiteral("menu_ligne")] =
        litteral::u("aucun geste, 36 appels directs (charger(), trigger(), setText()…)");
    r.a_convertir[QStringLiteral("notifications")] =
        litteral::u("aucun geste, 10 appels directs (selectRow(), Q_EMIT, arreter()…)");
    r.a_convertir[QStringLiteral("page_import")] = litteral::u("21 gestes, 2 appels directs (reject()…)");
    r.a_convertir[QStringLiteral("pages_speciales")] =
        litteral::u("aucun geste, 22 appels directs (reject(), _vignettes(), selectRow()…)");
    r.a_convertir[QStringLiteral("paie")] =
        litteral::u("8 gestes, 11 appels directs (choisir(), arreter(), reject()…)");
    // _jour_lisible() appears above as a permitted reading, but that entry names appel/appel.cpp.
    // A permission is written for a place as well as a call, so the same name used in this folder
    // needs either an entry of its own or a conversion.
    r.a_convertir[QStringLiteral("parcours")] = litteral::u("86 gestes, 3 appels directs (_texte(), _jour_lisible()…)");
    r.a_convertir[QStringLiteral("passage_annee")] =
        litteral::u("12 gestes, 5 appels directs (charger(), arreter(), _case()…)");
    r.a_convertir[QStringLiteral("profil")] = litteral::u("13 gestes, 8 appels directs (charger()…)");
    r.a_convertir[QStringLiteral("references")] =
        litteral::u("aucun geste, 13 appels directs (setText(), _lire_valeur(), Q_EMIT…)");
    // setChecked() on a Qt button emits toggled when the state changes, but not clicked. Setting
    // the value already held emits nothing, so a test can pass over the handler without noticing.
    r.a_convertir[QStringLiteral("regard")] =
        litteral::u("aucun geste, 34 appels directs (setChecked(), charger(), _trier_par()…)");
    r.a_convertir[QStringLiteral("relances")] =
        litteral::u("aucun geste, 34 appels directs (click(), selectRow(), _envoyer_la_relance()…)");
    r.a_convertir[QStringLiteral("rentabilite")] =
        litteral::u("aucun geste, 11 appels directs (recharger(), charger()…)");
    r.a_convertir[QStringLiteral("ressource")] =
        litteral::u("aucun geste, 47 appels directs (charger(), setText(), recharger()…)");
    r.a_convertir[QStringLiteral("retour_reseau")] =
        litteral::u("aucun geste, 17 appels directs (setText(), arreter(), entrer_par_le_navigateur()…)");
    r.a_convertir[QStringLiteral("saisie")] =
        litteral::u("aucun geste, 38 appels directs (click(), setText(), _texte()…)");
    r.a_convertir[QStringLiteral("series_catalogue")] = litteral::u("aucun geste, 3 appels directs (charger()…)");
    r.a_convertir[QStringLiteral("series_ecrans")] = litteral::u("2 gestes, 3 appels directs (charger(), _periode()…)");
    r.a_convertir[QStringLiteral("series_scolaires")] = litteral::u("1 gestes, 1 appels directs (charger()…)");
    r.a_convertir[QStringLiteral("singe")] = litteral::u("19 gestes, 2 appels directs (reject()…)");
    r.a_convertir[QStringLiteral("terrain")] =
        litteral::u("aucun geste, 19 appels directs (setText(), entrer(), click()…)");
    // The rules are returned by value and rebuilt on each call, so a caller that changed its copy
    // would not alter what the next one receives.
    return r;
}

// One test covers the whole tree, so a finding in one folder turns it red for all of them; the
// message, not the test's name, tells where to look. To clear a finding, turn the direct call into
// a key or mouse event, or write an entry with its reason in the list that fits: a permission when
// no person can make the call, the folder lists when the whole folder is concerned.
TEST(EcransAuClavier, chaque_ecran_est_teste_au_clavier_et_a_la_souris) {
    // Filled through the pointer passed on the next line. The counts serve the printout alone: no
    // expectation compares them, so a change in a count is not by itself a failure in this test.
    QMap<QString, clavier::Compte> comptes;
    // The rules are a temporary that lives until this call ends, which is enough because the
    // findings and the counts are stored in objects owned by the test.
    const QStringList f = clavier::fautes(soutien::sources(), regles(), &comptes);
    // QMap iterates in key order, so two runs over the same sources print their lines in the same
    // order and can be compared. The loop comes before the expectation, and so the counts are
    // printed whether the test passes or fails.
    for (auto i = comptes.begin(); i != comptes.end(); ++i)
        std::cout << "  " << i.key().toStdString() << " : " << i.value().gestes << " gestes, " << i.value().reglages
                  << " réglages directs\n";
    // The streamed text shows on failure alone: with two findings it reads "2 fautes :", then one
    // finding per line. The prefix in u'\n' belongs to a UTF-16 character literal and has nothing
    // to do with the function u used in regles().
    EXPECT_TRUE(f.isEmpty()) << f.size() << " fautes :\n" << f.join(u'\n').toStdString();
}

}  // namespace
